// The IDirect3D8 object: one adapter whose modes and formats a software device can honour,
// and device creation. Depends on device_impl.h and raster/pixel_formats.h.
// The adapter offers the classic sizes in the three common formats whatever the monitor,
// so that a mode search finds what it expects; the desktop mode is set by the window layer.
#include <mutex>

#include "platform/d3d8/device_impl.h"
#include "platform/raster/pixel_formats.h"

namespace {

std::mutex gAdapterMutex;
// Reported as the desktop mode until D3DSetDesktopMode replaces it; the mutex guards both reading
// and replacing.
D3DDISPLAYMODE gDesktop{1920, 1080, 60, D3DFMT_X8R8G8B8};

constexpr UINT kModeSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
constexpr D3DFORMAT kModeFormats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8};
// 4 sizes times 3 formats; EnumAdapterModes indexes them as a grid.
constexpr UINT kModeCount = 4 * 3;

// Counted by refs_, which starts at 1 for the caller of Direct3DCreate8; the destructor is
// private, so Release reaching 0 is the only way it is destroyed.
class Direct3DImpl final : public IDirect3D8 {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = DesktopMode();
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    // Any adapter other than the default has no modes.
    return adapter == D3DADAPTER_DEFAULT ? kModeCount : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    if (adapter != D3DADAPTER_DEFAULT || mode >= kModeCount || !out) return D3DERR_INVALIDCALL;
    // Sizes vary fastest: mode 6 is 800x600 (6 % 4 = 2) in X1R5G5B5 (6 / 4 = 1), and modes 0 to 3
    // are all R5G6B5.
    const auto& size = kModeSizes[mode % 4];
    *out = D3DDISPLAYMODE{size[0], size[1], 60, kModeFormats[mode / 4]};
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                          D3DFORMAT backBufferFormat, BOOL) override {
    // A bad adapter or device type is an invalid call; a format that is not a back-buffer format
    // is merely unavailable.
    if (adapter != D3DADAPTER_DEFAULT || !KnownType(type)) return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(displayFormat) || !IsBackBufferFormat(backBufferFormat))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    if (adapter != D3DADAPTER_DEFAULT || !KnownType(type)) return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    // Usage is tested in this order: a depth-stencil request must be a surface in a depth format,
    // a render target a back-buffer format, and otherwise only textures and plain surfaces can be
    // checked.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
      return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK
                                                                             : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET)
      return IsBackBufferFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE)
      return IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override {
    if (adapter != D3DADAPTER_DEFAULT || !KnownType(type)) return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(adapterFormat) || !IsBackBufferFormat(renderTargetFormat) ||
        !IsDepthFormat(depthStencilFormat))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !KnownType(type) || !params) return D3DERR_INVALIDCALL;
    // Works on a copy; the caller's parameters are written back, with defaults filled in, only on
    // success.
    D3DPRESENT_PARAMETERS p = *params;
    if (p.Windowed) {
      // A windowed back buffer of size 0 takes the window's size; ours is always 640x480.
      if (p.BackBufferWidth == 0) p.BackBufferWidth = 640;
      if (p.BackBufferHeight == 0) p.BackBufferHeight = 480;
      // In windowed mode an unknown format takes the desktop's, as set by D3DSetDesktopMode.
      if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = DesktopMode().Format;
    }
    // Full-screen parameters get no defaults, so a zero size or unknown format fails here.
    if (!IsBackBufferFormat(p.BackBufferFormat) || p.BackBufferWidth == 0 ||
        p.BackBufferHeight == 0 || p.BackBufferWidth > 4096 || p.BackBufferHeight > 4096 ||
        (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)))
      return D3DERR_INVALIDCALL;
    const int scale = RenderScaleForNewDevice();
    // The back end renders at the back-buffer size times the render scale, e.g. 640x480 at scale 2
    // is 1280x960, which must fit D3DMaxRenderSide.
    if (p.BackBufferWidth * scale > D3DMaxRenderSide || p.BackBufferHeight * scale > D3DMaxRenderSide)
      return D3DERR_OUTOFVIDEOMEMORY;
    const BackendTarget target{static_cast<int>(p.BackBufferWidth) * scale,
                               static_cast<int>(p.BackBufferHeight) * scale, p.BackBufferFormat,
                               p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFMT_UNKNOWN};
    std::string error;
    std::shared_ptr<RenderBackend> backend = MakeBackendFor(type, target, error);
    if (!backend) return D3DERR_NOTAVAILABLE;
    // A back end may draw at a size of its own (a window's), but never smaller than asked.
    if (backend->target().width < static_cast<int>(p.BackBufferWidth) ||
        backend->target().height < static_cast<int>(p.BackBufferHeight))
      return D3DERR_NOTAVAILABLE;
    *params = p;
    *device = new DeviceImpl(this, p, type, focusWindow, std::move(backend));
    return D3D_OK;
  }

 private:
  static bool KnownType(D3DDEVTYPE t) {
    // HAL, REF and SW devices are accepted alike; CreateDevice passes the type on to
    // MakeBackendFor.
    return t == D3DDEVTYPE_HAL || t == D3DDEVTYPE_REF || t == D3DDEVTYPE_SW;
  }
  ~Direct3DImpl() override = default;
  ULONG refs_ = 1;
};

}  // namespace

D3DDISPLAYMODE DesktopMode() {
  std::lock_guard lock(gAdapterMutex);
  return gDesktop;
}

void D3DSetDesktopMode(UINT width, UINT height, D3DFORMAT format) {
  std::lock_guard lock(gAdapterMutex);
  gDesktop = D3DDISPLAYMODE{width, height, 60, format};
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // A mismatched SDK version yields no object at all.
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3DImpl();
}
