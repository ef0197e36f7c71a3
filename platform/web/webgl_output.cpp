// The show drawn with WebGL 2: the GPU back end (platform/gl) on a WebGL 2 context of the
// page's GL canvas, at the size the canvas is shown at (the show still sees 640x480; only
// what counts in pixels grows). Each Present blits the finished picture into the canvas,
// which the browser shows when the animation frame ends. Where WebGL 2 cannot be had, or
// the back end cannot be made on it, devices fall back to the fast software rasterizer
// presenting into the page's 2D canvas.
// Depends on emscripten/html5.h, platform/gl/gl_backend.h, platform/d3d8 (the back-end
// seam) and the page's script. Limits: one context for the page's life; its size is fixed
// when the show starts (resizing the page later scales the canvas, it does not redraw it).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/render_backend.h"
#include "platform/gl/gl_backend.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_window.h"

namespace {

constexpr const char* kCanvas = "#screen-gl";
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
int drawWidth = 0, drawHeight = 0;
bool presentsShown = true;

void UseCanvas(bool gl, const char* why) {
  EM_ASM({ Module.page.useGlCanvas($0, UTF8ToString($1)); }, gl ? 1 : 0, why);
}

// `dst` is in the window's client pixels (the show's 640x480); the canvas may be larger.
void PresentToCanvas(GlBackend& backend, HWND window, const RECT* src, const RECT* dst, bool) {
  if (!presentsShown) return;
  int clientWidth = 640, clientHeight = 480;
  if (IsWindowRecord(window) && window->width > 0 && window->height > 0) {
    clientWidth = window->width;
    clientHeight = window->height;
  }
  RECT to = dst ? *dst : RECT{0, 0, clientWidth, clientHeight};
  const auto scaleX = [&](LONG v) { return static_cast<int>(static_cast<long long>(v) * drawWidth / clientWidth); };
  const auto scaleY = [&](LONG v) { return static_cast<int>(static_cast<long long>(v) * drawHeight / clientHeight); };
  // The canvas starts each frame cleared; what lies outside the picture is black.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  backend.BlitToDefaultFramebuffer(src, scaleX(to.left), scaleY(to.top), scaleX(to.right) - scaleX(to.left),
                                   scaleY(to.bottom) - scaleY(to.top), drawHeight);
}

std::unique_ptr<RenderBackend> MakeBackend(const BackendTarget& target, std::string& error) {
  if (emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS) {
    BackendTarget drawn = target;
    drawn.width = std::max(target.width, drawWidth);
    drawn.height = std::max(target.height, drawHeight);
    drawWidth = drawn.width;
    drawHeight = drawn.height;
    emscripten_set_canvas_element_size(kCanvas, drawWidth, drawHeight);
    GlBackendOptions options;
    options.present = PresentToCanvas;
    if (auto backend = GlBackend::Create(drawn, options, error)) {
      UseCanvas(true, "WebGL 2");
      return backend;
    }
  } else {
    error = "the WebGL 2 context cannot be made current";
  }
  std::fprintf(stderr, "WebGL 2 back end: %s; drawing in software\n", error.c_str());
  UseCanvas(false, ("software (2D canvas): " + error).c_str());
  error.clear();
  return MakeSoftwareBackend(target, D3DDEVTYPE_HAL);
}

}  // namespace

bool UseWebGl2(int width, int height) {
  drawWidth = width;
  drawHeight = height;
  if (!context) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;  // the back end draws into targets of its own
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // a blit into a multisampled canvas is not allowed
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
      context = 0;
      D3DForceRasterizer(D3DRasterizerChoice::ByDeviceType);
      UseCanvas(false, "software (2D canvas): no WebGL 2");
      return false;
    }
  }
  D3DSetGpuBackendFactory(MakeBackend);
  D3DForceRasterizer(D3DRasterizerChoice::Gpu);
  return true;
}

void SetWebGlPresentsShown(bool shown) { presentsShown = shown; }
