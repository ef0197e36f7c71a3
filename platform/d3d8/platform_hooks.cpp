// Process-wide settings of the platform layer: the present handler, the rasterizer choice
// (and the GPU back end's factory), the fast rasterizer's thread count and the render
// scale of new devices. Depends on
// device_impl.h. KELVARIN_RASTER_THREADS (1 to 64) in the environment sets the thread count
// for measurements where no program option reaches it (the show, the capture program).
#include <atomic>
#include <cstdio>
#include <cstdlib>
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
GpuBackendFactory gGpuFactory;
std::string gBackendError;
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

namespace {
// The thread count from KELVARIN_RASTER_THREADS; 0 when unset or not a number from 1 to 64
// (said once on stderr, so that a mistyped measurement does not pass unnoticed).
int RasterThreadsFromEnvironment() {
  const char* text = std::getenv("KELVARIN_RASTER_THREADS");
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end == '\0' && value >= 1 && value <= 64) return static_cast<int>(value);
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true))
    std::fprintf(stderr, "KELVARIN_RASTER_THREADS='%s' is not a number from 1 to 64; ignored\n", text);
  return 0;
}
}  // namespace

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
  return MakeFastRasterizer(threads > 0 ? threads : RasterThreadsFromEnvironment());
}

void D3DSetGpuBackendFactory(GpuBackendFactory factory) {
  std::lock_guard lock(gHookMutex);
  gGpuFactory = std::move(factory);
}

std::string D3DLastBackendError() {
  std::lock_guard lock(gHookMutex);
  return gBackendError;
}

std::unique_ptr<RenderBackend> MakeBackendFor(D3DDEVTYPE type, const BackendTarget& target,
                                              std::string& error) {
  D3DRasterizerChoice choice;
  GpuBackendFactory factory;
  {
    std::lock_guard lock(gHookMutex);
    choice = gRasterizerChoice;
    factory = gGpuFactory;
    gBackendError.clear();
  }
  if (choice != D3DRasterizerChoice::Gpu || type == D3DDEVTYPE_REF)
    return MakeSoftwareBackend(target, type);
  std::unique_ptr<RenderBackend> backend;
  if (!factory) error = "no GPU back end is available in this program";
  else backend = factory(target, error);
  if (!backend) {
    if (error.empty()) error = "the GPU back end could not be made";
    std::lock_guard lock(gHookMutex);
    gBackendError = error;
  }
  return backend;
}
