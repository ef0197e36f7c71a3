// Showing pictures in a window: the client area is kept as a picture of its own, so a
// partial presentation leaves the rest as it was, and drawn scaled with its aspect kept,
// smoothly filtered, at most one picture per refresh. Where SDL's renderer draws on a
// graphics processor it scales and waits for the refresh; where it would draw on the CPU
// (SDL's software renderer, a software OpenGL), the picture is scaled on every core into
// the window's surface instead, which the display server takes as it is; on X11 that
// happens beside the drawing of the next frame (surface_presenter.h).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/win32/client_picture.h"
#include "platform/win32/gl_renderer_kind.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The largest rectangle of the picture's aspect that fits the output, centred.
SDL_Rect FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight) {
  double scale = std::min(static_cast<double>(outputWidth) / pictureWidth,
                          static_cast<double>(outputHeight) / pictureHeight);
  SDL_Rect to;
  to.w = static_cast<int>(pictureWidth * scale);
  to.h = static_cast<int>(pictureHeight * scale);
  to.x = (outputWidth - to.w) / 2;
  to.y = (outputHeight - to.h) / 2;
  return to;
}

// Whether the renderer draws on the CPU: SDL's software renderer, or OpenGL on a CPU
// driver. The OpenGL renderers leave their context current once made.
bool RendererDrawsOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (SDL_strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kRendererString = 0x1F01;  // GL_RENDERER
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  return getString &&
         IsSoftwareGlRenderer(reinterpret_cast<const char*>(getString(kRendererString)));
}

void DrawWithRenderer(HWND window) {
  SDL_UpdateTexture(window->texture, nullptr, window->picture.data(), window->width * 4);
  SDL_GetRendererOutputSize(window->renderer, &window->outputWidth, &window->outputHeight);
  window->shownRect =
      FitPicture(window->width, window->height, window->outputWidth, window->outputHeight);
  SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window->renderer);
  SDL_RenderCopy(window->renderer, window->texture, nullptr, &window->shownRect);
  // On a graphics processor this call is the wait for the refresh, real or simulated.
  std::uint64_t before = NowNs();
  SDL_RenderPresent(window->renderer);
  window->lastWaitNs += NowNs() - before;
}

void DrawToSurface(HWND window) {
  // The surface is SDL's to remake (after a change of size) only once the last picture is
  // off it.
  window->surfacePresenter->Finish();
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
  if (!surface) return;
  if (surface->w != window->outputWidth || surface->h != window->outputHeight)
    window->surroundShown = false;
  window->outputWidth = surface->w;
  window->outputHeight = surface->h;
  const SDL_Rect to = FitPicture(window->width, window->height, surface->w, surface->h);
  window->shownRect = to;
  if (to.w <= 0 || to.h <= 0) return;
  // Black around the picture, once for each time the server has lost it: sent with every
  // picture it would add a third to what a full-screen present copies.
  const bool withSurround = !window->surroundShown;
  window->surroundShown = true;
  const PictureView from{window->picture.data(), window->width, window->height, window->width};
  window->surfacePresenter->Show(SurfacePicture{window->sdl, surface, from, to, withSurround});
}

}  // namespace

bool EnsureWindowPresenter(HWND window) {
  using Presenter = HWND__::Presenter;
  if (window->presenter == Presenter::Surface || window->presenter == Presenter::Gl) return true;
  if (window->presenter == Presenter::Renderer && window->texture) return true;
  if (window->presenter == Presenter::Undecided) {
    // Presents wait for the display's refresh: no tearing, no frames the screen cannot
    // show. A renderer that cannot wait has it simulated by SDL on a timer.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window->renderer = SDL_CreateRenderer(window->sdl, -1, 0);
    if (window->renderer && RendererDrawsOnCpu(window->renderer)) {
      SDL_DestroyRenderer(window->renderer);
      window->renderer = nullptr;
    }
    if (!window->renderer) {
      // The surface goes straight to the display server; SDL would otherwise put one of
      // its renderers behind it, the very path just turned down.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      const char* driver = SDL_GetCurrentVideoDriver();
      window->surfacePresenter = std::make_unique<SurfacePresenter>(
          driver && SDL_strcmp(driver, "x11") == 0,
          std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2));
      window->presenter = Presenter::Surface;
      window->pacer = std::make_unique<PresentPacer>(GetDisplayRefreshRate(window),
                                                     PresentPacer::Mode::SteadyBeat);
      return true;
    }
    window->presenter = Presenter::Renderer;
    SDL_RendererInfo info{};
    const bool waits = SDL_GetRendererInfo(window->renderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC);
    window->pacer = std::make_unique<PresentPacer>(
        GetDisplayRefreshRate(window),
        waits ? PresentPacer::Mode::DisplayWaits : PresentPacer::Mode::SteadyBeat);
  }
  window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, window->width, window->height);
  return window->texture != nullptr;
}

void FinishPresenting(HWND window) {
  if (IsWindowRecord(window) && window->surfacePresenter) window->surfacePresenter->Finish();
}

void RedrawWindowPicture(HWND window) {
  // Nobody sees a headless window: keep its picture, skip the drawing (capture's speed).
  if (!window || !window->sdl || IsHeadlessVideo() || !EnsureWindowPresenter(window)) return;
  // An OpenGL window shows what its drawer swaps in (SwapWindowGl).
  if (window->presenter == HWND__::Presenter::Gl) return;
  std::uint64_t before = NowNs();
  std::uint64_t waitNs = window->pacer->WaitBefore(before);
  if (waitNs) std::this_thread::sleep_for(std::chrono::nanoseconds(waitNs));
  const std::uint64_t handed = NowNs();
  window->lastWaitNs = handed - before;
  // A window nobody can see is not drawn: some drivers block a synchronised present to a
  // hidden window until it shows again.
  Uint32 flags = SDL_GetWindowFlags(window->sdl);
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) {
    window->pacer->Presented(handed, NowNs());
    return;
  }
  if (window->presenter == HWND__::Presenter::Surface)
    DrawToSurface(window);
  else
    DrawWithRenderer(window);
  window->pacer->Presented(handed, NowNs());
}

std::uint64_t GetLastPresentWaitNs(HWND window) {
  return IsWindowRecord(window) ? window->lastWaitNs : 0;
}

std::string DescribeWindowPresentation(HWND window) {
  if (!IsWindowRecord(window) || window->outputWidth <= 0) return "not shown";
  const SDL_Rect& to = window->shownRect;
  char text[256];
  if (window->presenter == HWND__::Presenter::Gl) {
    std::snprintf(text, sizeof text, "a %dx%d picture swapped into a %dx%d window by OpenGL",
                  to.w, to.h, window->outputWidth, window->outputHeight);
  } else if (window->presenter == HWND__::Presenter::Renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->renderer, &info);
    std::snprintf(text, sizeof text, "scaled to %dx%d by SDL's %s renderer in a %dx%d window",
                  to.w, to.h, info.name ? info.name : "unnamed", window->outputWidth,
                  window->outputHeight);
  } else if (to.w == window->width && to.h == window->height) {
    std::snprintf(text, sizeof text, "copied unscaled into a %dx%d window", window->outputWidth,
                  window->outputHeight);
  } else {
    std::snprintf(text, sizeof text, "scaled to %dx%d on the CPU (%d threads%s) in a %dx%d window",
                  to.w, to.h, window->surfacePresenter->scalerThreads(),
                  window->surfacePresenter->threaded() ? ", beside the drawing" : "",
                  window->outputWidth, window->outputHeight);
  }
  return text;
}

int GetDisplayRefreshRate(HWND window) {
  SDL_DisplayMode mode{};
  if (IsWindowRecord(window) && window->sdl && SDL_GetWindowDisplayMode(window->sdl, &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  int display = IsWindowRecord(window) && window->sdl ? SDL_GetWindowDisplayIndex(window->sdl) : 0;
  if (EnsureSdlVideo() && SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height,
                     const RECT* src, const RECT* dst) {
  if (!IsWindowRecord(window) || !window->sdl || !pixels || width <= 0 || height <= 0) return;
  CopyToClientPicture(window->picture.data(), window->width, window->height, pixels, width,
                      height, src, dst);
  RedrawWindowPicture(window);
}

bool ReadWindowPicture(HWND window, int* width, int* height, const std::uint32_t** pixels) {
  if (!IsWindowRecord(window) || !window->sdl) return false;
  *width = window->width;
  *height = window->height;
  *pixels = window->picture.data();
  return true;
}
