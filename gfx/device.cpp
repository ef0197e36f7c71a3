/*
 * Creates and releases the show's one Direct3D device and the object behind it, held in the
 * globals Direct3D and Device. InitDevice points the adapter at the current desktop, creates the
 * object and builds windowed or full-screen parameters from the format searches. It also routes
 * software presents to the window. With hooks set beforehand via SetGpuDeviceHooks and accepted by
 * `begin`, creation runs between `begin` and `end`, and a failure there is retried in software.
 */
#include "gfx/device.h"

#include "gfx/init_device.h"
#include "platform/win32/win32.h"

IDirect3D8* Direct3D = nullptr;
IDirect3DDevice8* Device = nullptr;

namespace {

// Adapts PresentToWindow to the present handler's signature, ignoring the extra flag and pointer.
void PresentToShowWindow(HWND window, const std::uint32_t* pixels, int width, int height,
                         const RECT* src, const RECT* dst, bool, void*) {
  PresentToWindow(window, pixels, width, height, src, dst);
}

// The adapter reports the desktop the window is on; full-screen keeps that mode and
// scales the picture, since modern displays cannot switch modes for a program.
void TellAdapterTheDesktop() {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return;  // no display: the adapter keeps its default
  D3DSetDesktopMode(static_cast<UINT>(width), static_cast<UINT>(height),
                    GetDesktopBitDepth() == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8);
}

GpuDeviceHooks gGpuHooks;
std::string gGpuDescription;

}  // namespace

void SetGpuDeviceHooks(GpuDeviceHooks hooks) { gGpuHooks = std::move(hooks); }

const std::string& GpuDeviceDescription() { return gGpuDescription; }

HRESULT InitDevice(HWND window, int deviceType, bool fullScreen, UINT width, UINT height,
                   int bitDepth) {
  // deviceType 0 gives HAL with hardware vertex processing, 2 the reference device, and any other
  // value HAL with software vertex processing.
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  if (deviceType == 0) behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  if (deviceType == 2) type = D3DDEVTYPE_REF;

  // This runs before Direct3DCreate8, so GetAdapterDisplayMode below reports the actual desktop,
  // whose format a window's back buffer takes.
  TellAdapterTheDesktop();
  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!Direct3D) return E_FAIL;

  D3DDISPLAYMODE desktop{};
  if (FAILED(Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) return E_FAIL;

  D3DPRESENT_PARAMETERS params{};
  if (!fullScreen) {
    params.Windowed = TRUE;
    params.BackBufferFormat = desktop.Format;
  } else {
    params.Windowed = FALSE;
    params.BackBufferFormat = FindFullscreenFormat(width, height, bitDepth, type);
    params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  }
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferCount = 1;
  params.MultiSampleType = D3DMULTISAMPLE_NONE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = nullptr;  // the focus window serves
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = FindDepthStencilFormat(type, params.BackBufferFormat);
  params.Flags = 0;
  params.FullScreen_RefreshRateInHz = 0;

  D3DSetPresentHandler(PresentToShowWindow, nullptr);
  gGpuDescription.clear();
  // The GPU path is tried only for HAL with both hooks set, and `end` is called only when `begin`
  // returned true.
  const bool onGpu = type == D3DDEVTYPE_HAL && gGpuHooks.begin && gGpuHooks.end &&
                     gGpuHooks.begin(window, fullScreen);
  HRESULT created =
      Direct3D->CreateDevice(D3DADAPTER_DEFAULT, type, window, behaviour, &params, &Device);
  if (onGpu) {
    gGpuDescription = gGpuHooks.end(SUCCEEDED(created));
    if (FAILED(created)) {
      // Any step of the GPU path failed: draw in software, as on a machine without one.
      gGpuDescription.clear();
      ReleaseWindowGl(window);
      // The retry uses the same parameters after the window's context is dropped; if it also
      // fails, InitDevice returns E_FAIL.
      created = Direct3D->CreateDevice(D3DADAPTER_DEFAULT, type, window, behaviour, &params, &Device);
    }
  }
  if (FAILED(created)) return E_FAIL;
  if (fullScreen) SetWindowFullscreen(window, true);
  return S_OK;
}

void ReleaseDevice() {
  gGpuDescription.clear();
  // Null checks make repeated calls no-ops; the device is released before the object it came from.
  if (Device) {
    Device->Release();
    Device = nullptr;
  }
  if (Direct3D) {
    Direct3D->Release();
    Direct3D = nullptr;
  }
}
