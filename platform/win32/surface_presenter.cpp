/*
 * Scales pictures on the CPU into an SDL window surface and sends them to the display server,
 * either at once in Show or on a thread of the presenter's own. With the thread, Show copies the
 * caller's rows into source_, sets pending_ under mutex_ and wakes Loop, which draws outside the
 * lock and then clears pending_. Finish waits for pending_ to clear, so only one picture is ever
 * in flight.
 */
#include "platform/win32/surface_presenter.h"

#include <algorithm>

SurfacePresenter::SurfacePresenter(bool threaded, int scalerThreads) : scaler_(scalerThreads) {
  if (threaded) thread_ = std::thread([this] { Loop(); });
}

SurfacePresenter::~SurfacePresenter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handed_.notify_one();
  thread_.join();
}

void SurfacePresenter::Show(const SurfacePicture& picture) {
  if (!thread_.joinable()) {
    Draw(picture);
    return;
  }
  // The previous picture may still be read from source_ by Loop, so it must be out before source_
  // is overwritten.
  Finish();
  // The caller's picture changes with its next frame, perhaps before this one is out.
  const PictureView& from = picture.from;
  source_.resize(static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height));
  for (int y = 0; y < from.height; ++y)
    std::copy_n(from.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(from.pitch),
                from.width, source_.begin() + static_cast<std::ptrdiff_t>(y) * from.width);
  {
    std::lock_guard lock(mutex_);
    picture_ = picture;
    // The copied rows are packed, so the pitch equals the width.
    picture_.from = PictureView{source_.data(), from.width, from.height, from.width};
    pending_ = true;
  }
  // Redone on every Show, since the handing thread's core may differ from last time.
  placement_.KeepOffCallersCore(std::span<std::thread>(&thread_, 1));
  handed_.notify_one();
}

void SurfacePresenter::Finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return !pending_; });
}

void SurfacePresenter::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [this] { return pending_ || stopping_; });
    // A picture handed over is shown even when stopping: Finish promised it.
    if (pending_) {
      const SurfacePicture picture = picture_;
      lock.unlock();
      Draw(picture);
      lock.lock();
      pending_ = false;
      finished_.notify_all();
    }
    // Checked only after a pending picture is drawn, so stopping never drops one.
    if (stopping_) return;
  }
}

void SurfacePresenter::Draw(const SurfacePicture& picture) {
  SDL_Surface* surface = picture.surface;
  const SDL_Rect& to = picture.to;
  if (picture.withSurround) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top, bottom, left and right of `to`; e.g. a 1920x1080 surface with `to` {240,0,1440,1080}
    // gives empty top and bottom bands and two bands 240 wide.
    const SDL_Rect around[4] = {{0, 0, surface->w, to.y},
                                {0, to.y + to.h, surface->w, surface->h - to.y - to.h},
                                {0, to.y, to.x, to.h},
                                {to.x + to.w, to.y, surface->w - to.x - to.w, to.h}};
    for (const SDL_Rect& band : around)
      if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
  }
  // If the lock fails, nothing is drawn or sent.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* corner = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::size_t>(to.y) * static_cast<std::size_t>(surface->pitch) +
                 static_cast<std::size_t>(to.x) * surface->format->BytesPerPixel;
  // RGB888 matches the scaler's 0x00RRGGBB, so it writes straight into the surface; the pitch is
  // in bytes, hence /4.
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    scaler_.Scale(picture.from, PictureTarget{reinterpret_cast<std::uint32_t*>(corner), to.w,
                                              to.h, surface->pitch / 4});
  } else {
    // Another layout (a 16-bit display, say): scale, then convert.
    converted_.resize(static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h));
    scaler_.Scale(picture.from, PictureTarget{converted_.data(), to.w, to.h, to.w});
    SDL_ConvertPixels(to.w, to.h, SDL_PIXELFORMAT_RGB888, converted_.data(), to.w * 4,
                      surface->format->format, corner, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The surround changed the whole surface; otherwise only `to` needs sending.
  if (picture.withSurround)
    SDL_UpdateWindowSurface(picture.window);
  else
    SDL_UpdateWindowSurfaceRects(picture.window, &to, 1);
}
