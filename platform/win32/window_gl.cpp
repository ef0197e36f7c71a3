// OpenGL on a top-level window, for drawing the show on the graphics processor: an OpenGL
// 3.3 core context made with the window through SDL, kept only where the driver is a
// graphics processor unless the caller insists (a CPU driver such as llvmpipe draws the
// show slower than the software rasterizer), and the swap that shows what was drawn into
// the window's default framebuffer, paced like every presentation. Depends on SDL2 and
// gl_renderer_kind.h; the drawing itself belongs to whoever makes the context current.
// Limits: one context a window; a window created without OpenGL never gets one.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/win32/gl_renderer_kind.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

WindowGlChoice gChoice = WindowGlChoice::Off;

std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

const char* CurrentRendererString() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kRendererString = 0x1F01;  // GL_RENDERER
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  return getString ? reinterpret_cast<const char*>(getString(kRendererString)) : nullptr;
}

}  // namespace

void UseWindowGl(WindowGlChoice choice) { gChoice = choice; }

bool WindowsWantGl() { return gChoice != WindowGlChoice::Off && !IsHeadlessVideo(); }

void MakeWindowGlContext(HWND window) {
  if (!WindowsWantGl() || !(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL)) return;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The picture is drawn in frame buffer objects and copied here: the window's own
  // framebuffer needs neither depth nor samples.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
  // SDL's renderers read these attributes too: leave them as found.
  SDL_GL_ResetAttributes();
  if (!context) return;
  const char* renderer = CurrentRendererString();
  if (!renderer || (gChoice == WindowGlChoice::IfHardware && IsSoftwareGlRenderer(renderer))) {
    SDL_GL_MakeCurrent(window->sdl, nullptr);
    SDL_GL_DeleteContext(context);
    return;
  }
  window->gl = context;
  window->glRenderer = renderer;
  // In step with the display where the driver can; the pacer holds the rest to its rate.
  SDL_GL_SetSwapInterval(1);
  window->presenter = HWND__::Presenter::Gl;
}

bool WindowHasGl(HWND window) {
  return IsWindowRecord(window) && window->kind == HWND__::Kind::Window && window->gl &&
         SDL_GL_MakeCurrent(window->sdl, window->gl) == 0;
}

std::string WindowGlRenderer(HWND window) {
  return IsWindowRecord(window) && window->gl ? window->glRenderer : std::string();
}

void ReleaseWindowGl(HWND window) {
  if (!IsWindowRecord(window) || !window->gl) return;
  SDL_GL_MakeCurrent(window->sdl, nullptr);
  SDL_GL_DeleteContext(window->gl);
  window->gl = nullptr;
  window->glRenderer.clear();
  window->presenter = HWND__::Presenter::Undecided;
  if (!IsHeadlessVideo()) EnsureWindowPresenter(window);
}

void GetWindowDrawableSize(HWND window, bool coveringDisplay, int* width, int* height) {
  *width = *height = 0;
  if (!IsWindowRecord(window) || !window->sdl) return;
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window->sdl, &pointsW, &pointsH);
  if (window->gl)
    SDL_GL_GetDrawableSize(window->sdl, &pixelsW, &pixelsH);
  else
    pixelsW = pointsW, pixelsH = pointsH;
  SDL_Rect screen;
  const int display = SDL_GetWindowDisplayIndex(window->sdl);
  if (!coveringDisplay || pointsW <= 0 || pointsH <= 0 ||
      SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) != 0) {
    *width = pixelsW;
    *height = pixelsH;
    return;
  }
  // The screen in points, at the window's pixels per point.
  *width = static_cast<int>(static_cast<long long>(screen.w) * pixelsW / pointsW);
  *height = static_cast<int>(static_cast<long long>(screen.h) * pixelsH / pointsH);
}

void SwapWindowGl(HWND window, int pictureWidth, int pictureHeight) {
  if (!IsWindowRecord(window) || !window->gl) return;
  // Where the swap waits for the refresh it is waiting; without that it is the copy to
  // the screen, which is work.
  const bool synchronised = SDL_GL_GetSwapInterval() != 0;
  if (!window->pacer)
    window->pacer = std::make_unique<PresentPacer>(
        GetDisplayRefreshRate(window),
        synchronised ? PresentPacer::Mode::DisplayWaits : PresentPacer::Mode::SteadyBeat);
  std::uint64_t before = NowNs();
  std::uint64_t waitNs = window->pacer->WaitBefore(before);
  if (waitNs) std::this_thread::sleep_for(std::chrono::nanoseconds(waitNs));
  const std::uint64_t handed = NowNs();
  window->lastWaitNs = handed - before;
  SDL_GL_GetDrawableSize(window->sdl, &window->outputWidth, &window->outputHeight);
  window->shownRect = SDL_Rect{0, 0, pictureWidth, pictureHeight};
  Uint32 flags = SDL_GetWindowFlags(window->sdl);
  if ((flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED)) {
    SDL_GL_SwapWindow(window->sdl);
    if (synchronised) window->lastWaitNs += NowNs() - handed;
  }
  window->pacer->Presented(handed, NowNs());
}
