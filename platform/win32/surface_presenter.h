// Pictures scaled into a window's surface and sent to the display server, for windows
// without a graphics processor. Where SDL's video driver allows it (X11, whose connection
// SDL makes safe for threads) this happens on a thread of its own, so the caller goes on
// to draw the next frame while the display server copies the last: the copy alone takes
// longer than a millisecond at 1920x1080, time a frame would otherwise lose.
// Elsewhere Show does the same work before it returns. The thread keeps the caller's
// priority: one that ran only on idle cores drew faster beside the show, but would starve
// behind any other busy program, and could not be raised again without privileges.
// Show takes a copy of the picture; the caller calls Finish before it touches the surface
// or the window itself.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/core_placement.h"
#include "platform/win32/picture_scaler.h"

// One picture to show: scaled into `to` on `surface` (a window surface of SDL's), black
// around it when `withSurround`, then sent: the whole surface with the surround, only
// `to` without.
struct SurfacePicture {
  SDL_Window* window;
  SDL_Surface* surface;
  PictureView from;
  SDL_Rect to;
  bool withSurround;
};

class SurfacePresenter {
 public:
  // `threaded`: show on a thread of its own. `scalerThreads`: threads that scale.
  SurfacePresenter(bool threaded, int scalerThreads);
  ~SurfacePresenter();
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  void Show(const SurfacePicture& picture);
  // Returns once the picture handed over last is with the display server.
  void Finish();
  bool threaded() const { return thread_.joinable(); }
  int scalerThreads() const { return scaler_.threads(); }

 private:
  void Draw(const SurfacePicture& picture);
  void Loop();

  PictureScaler scaler_;
  std::vector<std::uint32_t> source_;     // the picture being shown, 0x00RRGGBB
  std::vector<std::uint32_t> converted_;  // the scaled picture, for surfaces of other formats
  std::thread thread_;
  CorePlacement placement_;  // the thread kept off the core of whoever hands it a picture
  std::mutex mutex_;
  std::condition_variable handed_, finished_;
  SurfacePicture picture_{};
  bool pending_ = false;
  bool stopping_ = false;
};
