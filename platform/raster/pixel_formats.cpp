// Format facts and texel expansion. Depends on pixel_formats.h.
#include "platform/raster/pixel_formats.h"

#include <cstring>

// These four formats are the only ones accepted for a render target's colour.
bool IsBackBufferFormat(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_X8R8G8B8 ||
         f == D3DFMT_A8R8G8B8;
}

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D15S1 || f == D3DFMT_D24S8 ||
         f == D3DFMT_D24X8 || f == D3DFMT_D24X4S4 || f == D3DFMT_D32;
}

bool IsTextureFormat(D3DFORMAT f) {
  // Texture formats are the back-buffer formats plus the two 16-bit formats that carry alpha.
  return IsBackBufferFormat(f) || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4;
}

// Depth formats and every other format return 0 here.
int BytesPerPixel(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
      return 2;
    default:
      return 0;
  }
}

// The default covers the 32-bit formats and any unlisted one, and QuantizeChannel returns an 8-bit
// channel unrounded-back, as stored.
ChannelBits TargetChannelBits(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_R5G6B5:
      return {5, 6, 5};
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return {5, 5, 5};
    default:
      return {8, 8, 8};
  }
}

// Each value is the largest integer the depth field holds, 2^16-1, 2^15-1 or 2^24-1. QuantizeDepth
// scales z in [0, 1] by it.
float DepthSteps(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      return 65535.0f;
    case D3DFMT_D15S1:
      return 32767.0f;
    default:
      // 24-bit formats, and D32, whose steps a float cannot hold finer than 24 bits.
      return 16777215.0f;
  }
}

namespace {
// Takes the `bits`-wide field at `shift`, left-aligns it in a byte, then copies the high bits into
// the empty low bits. For 5 bits of 31, 31 << 3 = 248, and 248 | (248 >> 5) = 255. For 4 bits of
// 0xA the result is 0xAA.
std::uint32_t Expand(std::uint32_t value, int shift, int bits) {
  const std::uint32_t q = (value >> shift) & ((1u << bits) - 1u);
  std::uint32_t out = q << (8 - bits);
  // For 4 bits the loop runs once. For 5 or 6 bits a second pass shifts by 10 or 12, which adds
  // nothing within the byte.
  for (int filled = bits; filled < 8; filled += bits) out |= out >> filled;
  return out & 0xFFu;
}
}  // namespace

// The two 32-bit formats are copied in host byte order, and X8R8G8B8's unused byte is forced to
// opaque. Every other format is read as one 16-bit word.
std::uint32_t ExpandTexel(const std::uint8_t* texel, D3DFORMAT f) {
  if (BytesPerPixel(f) == 4) {
    std::uint32_t v;
    std::memcpy(&v, texel, 4);
    return f == D3DFMT_X8R8G8B8 ? (v | 0xFF000000u) : v;
  }
  std::uint16_t w;
  std::memcpy(&w, texel, 2);
  // Alpha starts at 0xFF so formats without alpha read opaque. A format matching no case below
  // yields 0xFF000000.
  std::uint32_t a = 0xFF, r = 0, g = 0, b = 0;
  switch (f) {
    case D3DFMT_R5G6B5:
      r = Expand(w, 11, 5), g = Expand(w, 5, 6), b = Expand(w, 0, 5);
      break;
    case D3DFMT_X1R5G5B5:
      r = Expand(w, 10, 5), g = Expand(w, 5, 5), b = Expand(w, 0, 5);
      break;
    case D3DFMT_A1R5G5B5:
      // A1R5G5B5's single top bit selects fully opaque or fully transparent.
      a = (w & 0x8000u) ? 0xFFu : 0u;
      r = Expand(w, 10, 5), g = Expand(w, 5, 5), b = Expand(w, 0, 5);
      break;
    case D3DFMT_A4R4G4B4:
      a = Expand(w, 12, 4), r = Expand(w, 8, 4), g = Expand(w, 4, 4), b = Expand(w, 0, 4);
      break;
    default:
      break;
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A count of 0 returns before any memcpy. The 32-bit formats are copied in bulk, then the X8 form
// gets its alpha byte set.
void ExpandTexels(const std::uint8_t* texels, std::size_t count, D3DFORMAT f, std::uint32_t* out) {
  if (count == 0) return;
  if (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8) {
    std::memcpy(out, texels, count * 4);
    if (f == D3DFMT_X8R8G8B8)
      for (std::size_t i = 0; i < count; ++i) out[i] |= 0xFF000000u;
    return;
  }
  // The remaining formats step through the source `bpp` bytes at a time.
  const int bpp = BytesPerPixel(f);
  for (std::size_t i = 0; i < count; ++i) out[i] = ExpandTexel(texels + i * bpp, f);
}
