/*
 * Finds the formats InitDevice needs by asking the Direct3D object. For full-screen it picks among
 * the adapter's modes of exactly the requested size; for depth-stencil it walks a fixed preference
 * list. Both return D3DFMT_UNKNOWN when Direct3D does not exist yet, and both show a message box
 * when no format works.
 */
#include <cstdio>
#include <cstdlib>

#include "gfx/device.h"
#include "gfx/init_device.h"
#include "platform/win32/win32.h"

int FormatBitDepth(D3DFORMAT format) {
  switch (format) {
    // R8G8B8 counts as 32, and every other format, D3DFMT_UNKNOWN included, counts as 16.
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 32;
    default:
      return 16;
  }
}

int CompareModes(const void* a, const void* b) {
  const auto* x = static_cast<const D3DDISPLAYMODE*>(a);
  const auto* y = static_cast<const D3DDISPLAYMODE*>(b);
  // Formats compare as signed 32-bit numbers, so a value with the top bit set sorts first.
  // Explicit -1/0/1 results avoid the overflow that subtracting unsigned widths could cause.
  auto fx = static_cast<std::int32_t>(x->Format), fy = static_cast<std::int32_t>(y->Format);
  if (fx != fy) return fx < fy ? -1 : 1;
  if (x->Width != y->Width) return x->Width < y->Width ? -1 : 1;
  if (x->Height != y->Height) return x->Height < y->Height ? -1 : 1;
  return 0;
}

namespace {

// At most 100 distinct formats are kept; any further ones are ignored.
constexpr int kMaxCandidates = 100;

D3DFORMAT FirstWorking(const D3DDISPLAYMODE* modes, int count, int bitDepth,
                       D3DDEVTYPE deviceType) {
  for (int i = 0; i < count; ++i) {
    D3DFORMAT format = modes[i].Format;
    // The same format serves as display and back buffer, non-windowed. Because the candidates are
    // sorted, the lowest-valued working format at the depth wins.
    if (SUCCEEDED(Direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, deviceType, format, format, FALSE)) &&
        FormatBitDepth(format) == bitDepth)
      return format;
  }
  return D3DFMT_UNKNOWN;
}

}  // namespace

D3DFORMAT FindFullscreenFormat(UINT width, UINT height, int bitDepth, D3DDEVTYPE deviceType) {
  if (!Direct3D) return D3DFMT_UNKNOWN;
  D3DDISPLAYMODE candidates[kMaxCandidates];
  int count = 0;
  UINT modeCount = Direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < modeCount && count < kMaxCandidates; ++i) {
    D3DDISPLAYMODE mode{};
    if (FAILED(Direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) continue;
    if (mode.Width != width || mode.Height != height) continue;
    bool known = false;  // refresh rates are not looked at: each format counts once
    for (int c = 0; c < count && !known; ++c) known = candidates[c].Format == mode.Format;
    if (known) continue;
    // The refresh rate is stored as 0. All candidates share one size, so the sort below orders
    // them by format alone.
    candidates[count++] = D3DDISPLAYMODE{mode.Width, mode.Height, 0, mode.Format};
  }
  std::qsort(candidates, static_cast<size_t>(count), sizeof(D3DDISPLAYMODE), CompareModes);

  D3DFORMAT format = FirstWorking(candidates, count, bitDepth, deviceType);
  if (format != D3DFMT_UNKNOWN) return format;

  // Any bitDepth other than 32 counts as 16 here. For example, 24 never matches in the first
  // search, since depths are only 16 or 32, so the warning names 16 and the search then tries 32.
  int requested = bitDepth == 32 ? 32 : 16;
  int other = bitDepth == 32 ? 16 : 32;
  char text[100];
  std::snprintf(text, sizeof(text), "Couldn't find working %d bpp mode.\nTrying %d bpp modes",
                requested, other);
  MessageBoxA(nullptr, text, "Warning", MB_ICONWARNING);
  // This can still return D3DFMT_UNKNOWN when neither depth has a working format.
  return FirstWorking(candidates, count, other, deviceType);
}

D3DFORMAT FindDepthStencilFormat(D3DDEVTYPE deviceType, D3DFORMAT adapterFormat) {
  static const D3DFORMAT kPreference[] = {D3DFMT_D32,   D3DFMT_D16,   D3DFMT_D24X8,
                                          D3DFMT_D24S8, D3DFMT_D15S1, D3DFMT_D24X4S4};
  if (Direct3D) {
    for (D3DFORMAT candidate : kPreference) {
      // A candidate must be usable as a depth-stencil surface on the adapter format and must also
      // match a render target of that format.
      if (SUCCEEDED(Direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, deviceType, adapterFormat,
                                                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                candidate)) &&
          SUCCEEDED(Direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, deviceType, adapterFormat,
                                                     adapterFormat, candidate)))
        return candidate;
    }
  }
  MessageBoxA(nullptr, "Couldn't find working DepthStencil format", "Error", MB_ICONERROR);
  return D3DFMT_UNKNOWN;
}
