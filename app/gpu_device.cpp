#include "app/gpu_device.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "gfx/init_device.h"
#include "platform/d3d8/render_backend.h"
#include "platform/gl/gl_backend.h"
#include "platform/win32/win32.h"

namespace {

struct Rect {
  int x, y, width, height;
};

// The largest rectangle of the picture's aspect that fits the output, centred.
Rect FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight) {
  const double scale = std::min(static_cast<double>(outputWidth) / pictureWidth,
                                static_cast<double>(outputHeight) / pictureHeight);
  const int width = static_cast<int>(pictureWidth * scale);
  const int height = static_cast<int>(pictureHeight * scale);
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// Black over the whole of the window's framebuffer: after a swap it holds nothing defined,
// and the picture covers only part of it. The back end keeps its own record of the colour
// mask and scissor test, so both are put back as found.
void ClearWindowToBlack() {
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Shows the finished picture: `dst` is in the show's window coordinates (its 640x480
// client area; null: all of it), placed in the picture's rectangle of the drawable.
void PresentPicture(GlBackend& backend, HWND window, int showWidth, int showHeight,
                    const RECT* src, const RECT* dst) {
  int drawableWidth = 0, drawableHeight = 0;
  GetWindowDrawableSize(window, false, &drawableWidth, &drawableHeight);
  if (drawableWidth <= 0 || drawableHeight <= 0) return;
  const Rect picture = FitPicture(showWidth, showHeight, drawableWidth, drawableHeight);
  const RECT to = dst ? *dst : RECT{0, 0, showWidth, showHeight};
  auto x = [&](LONG v) { return picture.x + static_cast<int>(static_cast<long long>(v) * picture.width / showWidth); };
  auto y = [&](LONG v) { return picture.y + static_cast<int>(static_cast<long long>(v) * picture.height / showHeight); };
  ClearWindowToBlack();
  backend.BlitToDefaultFramebuffer(src, x(to.left), y(to.top), x(to.right) - x(to.left),
                                   y(to.bottom) - y(to.top), drawableHeight);
  SwapWindowGl(window, backend.target().width, backend.target().height);
}

struct GpuPath {
  int msaa = 4;
  HWND window = nullptr;
  int drawWidth = 0, drawHeight = 0;  // of the picture the back end draws
  int samples = 0;                    // as the back end made them
};

GpuPath gPath;

bool Begin(HWND window, bool fullScreen) {
  if (!WindowHasGl(window)) return false;
  int drawableWidth = 0, drawableHeight = 0;
  GetWindowDrawableSize(window, fullScreen, &drawableWidth, &drawableHeight);
  gPath.window = window;
  gPath.samples = 0;
  D3DSetGpuBackendFactory([window, drawableWidth, drawableHeight](
                              const BackendTarget& target,
                              std::string& error) -> std::unique_ptr<RenderBackend> {
    if (!WindowHasGl(window)) {
      error = "the window's OpenGL context cannot be made current";
      return nullptr;
    }
    // Never smaller than the show's own size: a tiny window gets a reduced copy.
    const Rect picture = FitPicture(target.width, target.height, drawableWidth, drawableHeight);
    BackendTarget drawn = target;
    drawn.width = std::max(picture.width, target.width);
    drawn.height = std::max(picture.height, target.height);
    GlBackendOptions options;
    options.msaa = gPath.msaa;
    const int showWidth = target.width, showHeight = target.height;
    options.present = [showWidth, showHeight](GlBackend& backend, HWND to, const RECT* src,
                                              const RECT* dst, bool) {
      PresentPicture(backend, to, showWidth, showHeight, src, dst);
    };
    std::unique_ptr<GlBackend> backend = GlBackend::Create(drawn, options, error);
    if (backend) {
      gPath.drawWidth = drawn.width;
      gPath.drawHeight = drawn.height;
      gPath.samples = backend->samples();
    }
    return backend;
  });
  D3DForceRasterizer(D3DRasterizerChoice::Gpu);
  return true;
}

std::string End(bool madeOnGpu) {
  D3DForceRasterizer(D3DRasterizerChoice::ByDeviceType);
  D3DSetGpuBackendFactory({});
  if (!madeOnGpu) {
    std::fprintf(stderr, "kelvarin: drawing in software, the GPU path failed: %s\n",
                 D3DLastBackendError().c_str());
    return "";
  }
  const std::string samples =
      gPath.samples > 1 ? std::to_string(gPath.samples) + "x multisampling" : "no multisampling";
  return "GPU back end (OpenGL: " + WindowGlRenderer(gPath.window) + ") at " +
         std::to_string(gPath.drawWidth) + "x" + std::to_string(gPath.drawHeight) + ", " + samples;
}

}  // namespace

void InstallGpuDeviceHooks(int msaa) {
  gPath.msaa = msaa;
  SetGpuDeviceHooks({Begin, End});
}
