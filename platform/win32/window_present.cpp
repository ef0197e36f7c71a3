// Showing pictures in a window: the client area is kept as a picture of its own, so a
// partial presentation leaves the rest as it was, and drawn scaled with its aspect kept,
// smoothly filtered, in step with the display's refresh (at most one picture per refresh).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

RECT Clip(const RECT* r, int width, int height) {
  RECT full{0, 0, width, height};
  if (!r) return full;
  return RECT{std::max<LONG>(r->left, 0), std::max<LONG>(r->top, 0),
              std::min<LONG>(r->right, width), std::min<LONG>(r->bottom, height)};
}

std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

bool EnsureWindowRenderer(HWND window) {
  if (window->renderer && window->texture) return true;
  // Presents wait for the display's refresh: no tearing, no frames the screen cannot show.
  // A renderer that cannot wait has it simulated by SDL on a timer.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (!window->renderer) window->renderer = SDL_CreateRenderer(window->sdl, -1, 0);
  if (!window->renderer) return false;
  if (!window->pacer) window->pacer = std::make_unique<PresentPacer>(GetDisplayRefreshRate(window));
  window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, window->width, window->height);
  return window->texture != nullptr;
}

void RedrawWindowPicture(HWND window) {
  // Nobody sees a headless window: keep its picture, skip the drawing (capture's speed).
  if (!window || !window->sdl || IsHeadlessVideo() || !EnsureWindowRenderer(window)) return;
  std::uint64_t waitNs = window->pacer->WaitBefore(NowNs());
  if (waitNs) std::this_thread::sleep_for(std::chrono::nanoseconds(waitNs));
  // A window nobody can see is not drawn: some drivers block a synchronised present to a
  // hidden window until it shows again.
  Uint32 flags = SDL_GetWindowFlags(window->sdl);
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) {
    window->pacer->Presented(NowNs());
    return;
  }
  SDL_UpdateTexture(window->texture, nullptr, window->picture.data(), window->width * 4);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(window->renderer, &outW, &outH);
  // Largest picture of the client area's aspect that fits the output, centred.
  double scale = std::min(static_cast<double>(outW) / window->width,
                          static_cast<double>(outH) / window->height);
  SDL_Rect to;
  to.w = static_cast<int>(window->width * scale);
  to.h = static_cast<int>(window->height * scale);
  to.x = (outW - to.w) / 2;
  to.y = (outH - to.h) / 2;
  SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window->renderer);
  SDL_RenderCopy(window->renderer, window->texture, nullptr, &to);
  SDL_RenderPresent(window->renderer);
  window->pacer->Presented(NowNs());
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
  RECT from = Clip(src, width, height);
  RECT to = Clip(dst, window->width, window->height);
  LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
  LONG toW = to.right - to.left, toH = to.bottom - to.top;
  if (fromW > 0 && fromH > 0 && toW > 0 && toH > 0) {
    // Nearest-pixel stretch; equal sizes (the show's case) copy pixel for pixel. The source
    // column of each target column is worked out once, not once a row.
    std::vector<LONG> columns;
    if (fromW != toW)
      for (LONG x = 0; x < toW; ++x)
        columns.push_back(from.left + static_cast<LONG>(static_cast<long long>(x) * fromW / toW));
    for (LONG y = 0; y < toH; ++y) {
      LONG sy = from.top + static_cast<LONG>(static_cast<long long>(y) * fromH / toH);
      const std::uint32_t* row = pixels + static_cast<size_t>(sy) * width;
      std::uint32_t* out = window->picture.data() + static_cast<size_t>(to.top + y) * window->width + to.left;
      if (fromW == toW) {
        const std::uint32_t* in = row + from.left;
        for (LONG x = 0; x < toW; ++x) out[x] = in[x] & 0x00FFFFFFu;
      } else {
        for (LONG x = 0; x < toW; ++x) out[x] = row[columns[static_cast<size_t>(x)]] & 0x00FFFFFFu;
      }
    }
  }
  RedrawWindowPicture(window);
}

bool ReadWindowPicture(HWND window, int* width, int* height, const std::uint32_t** pixels) {
  if (!IsWindowRecord(window) || !window->sdl) return false;
  *width = window->width;
  *height = window->height;
  *pixels = window->picture.data();
  return true;
}
