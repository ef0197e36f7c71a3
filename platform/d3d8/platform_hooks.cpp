// Process-wide settings of the platform layer: the present handler, the rasterizer choice,
// the fast rasterizer's thread count and the render scale of new devices. Depends on device_impl.h.
#include <mutex>

#include "platform/d3d8/device_impl.h"
#include "platform/raster/fast_rasterizer.h"

namespace {
std::mutex gHookMutex;
D3DPresentHandler gPresentHandler = nullptr;
void* gPresentUser = nullptr;
D3DRasterizerChoice gRasterizerChoice = D3DRasterizerChoice::ByDeviceType;
int gRasterThreads = 0;
int gRenderScale = 1;
}  // namespace

void D3DSetPresentHandler(D3DPresentHandler handler, void* user) {
  std::lock_guard lock(gHookMutex);
  gPresentHandler = handler;
  gPresentUser = user;
}

void CallPresentHandler(HWND window, const std::uint32_t* pixels, int width, int height,
                        const RECT* src, const RECT* dst, bool fullScreen) {
  D3DPresentHandler handler;
  void* user;
  {
    std::lock_guard lock(gHookMutex);
    handler = gPresentHandler;
    user = gPresentUser;
  }
  if (handler) handler(window, pixels, width, height, src, dst, fullScreen, user);
}

void D3DForceRasterizer(D3DRasterizerChoice choice) {
  std::lock_guard lock(gHookMutex);
  gRasterizerChoice = choice;
}

void D3DSetRasterThreads(int threads) {
  std::lock_guard lock(gHookMutex);
  gRasterThreads = threads < 0 ? 0 : threads;
}

void D3DSetRenderScale(int scale) {
  std::lock_guard lock(gHookMutex);
  gRenderScale = scale < 1 ? 1 : (scale > kMaxRenderScale ? kMaxRenderScale : scale);
}

int RenderScaleForNewDevice() {
  std::lock_guard lock(gHookMutex);
  return gRenderScale;
}

std::unique_ptr<Rasterizer> MakeRasterizerFor(D3DDEVTYPE type) {
  D3DRasterizerChoice choice;
  int threads;
  {
    std::lock_guard lock(gHookMutex);
    choice = gRasterizerChoice;
    threads = gRasterThreads;
  }
  const bool reference = choice == D3DRasterizerChoice::Reference ||
                         (choice == D3DRasterizerChoice::ByDeviceType && type == D3DDEVTYPE_REF);
  if (reference) return MakeReferenceRasterizer();
  return MakeFastRasterizer(threads);
}
