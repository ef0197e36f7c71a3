// Enlarging (or shrinking) a window's picture on the CPU for display servers without a
// graphics processor, where a software OpenGL would do the same work slower and on one
// core. Bilinear filtering with pixel centres mapped onto pixel centres and edges clamped;
// weights have 8 bits, and each channel is rounded once, at the end. Pixels are 0x00RRGGBB
// (the top byte is filtered like the others, so it stays 0). Depends on nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/core_placement.h"

struct PictureView {
  const std::uint32_t* pixels;
  int width, height;
  int pitch;  // pixels from one row to the next
};

struct PictureTarget {
  std::uint32_t* pixels;
  int width, height;
  int pitch;
};

// Pixel by pixel from the definition: the four neighbours of each target pixel's centre,
// weighted. Slow; the fast scaler must give the same bits.
void ScalePictureReference(const PictureView& from, const PictureTarget& to);

// The same filter, separated into a horizontal pass per source row (each kept for the
// target rows that use it) and a vertical pass per target row, with the target rows
// shared between `threads` threads (the caller's and threads - 1 kept waiting).
// Each job keeps the helpers off the caller's core (core_placement.h).
class PictureScaler {
 public:
  explicit PictureScaler(int threads);
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  void Scale(const PictureView& from, const PictureTarget& to);
  int threads() const { return static_cast<int>(helpers_.size()) + 1; }

 private:
  void HelperLoop(int index);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(int)> job_;
  unsigned round_ = 0;   // bumped for each job, so a helper runs it once
  int pending_ = 0;      // helpers still at the current job
  bool stopping_ = false;
  CorePlacement placement_;
};
