// A stereo float signal with bounds-checked accumulation, the currency of the mix.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kvmusic {

struct StereoBuffer {
  std::vector<float> left;
  std::vector<float> right;

  explicit StereoBuffer(std::int64_t frames)
      : left(static_cast<std::size_t>(frames), 0.0f), right(static_cast<std::size_t>(frames), 0.0f) {}

  std::int64_t Frames() const { return static_cast<std::int64_t>(left.size()); }

  // Sounds may start before 0 or ring past the end; what falls outside is dropped.
  void Add(std::int64_t frame, float l, float r) {
    if (frame < 0 || frame >= Frames()) return;
    left[static_cast<std::size_t>(frame)] += l;
    right[static_cast<std::size_t>(frame)] += r;
  }

  void Clear() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
  }
};

// Constant-power pan: -1 hard left, 0 centre (both sides at -3 dB), +1 hard right.
struct PanGains {
  float left;
  float right;
};

inline PanGains Pan(float position) {
  const double angle = (static_cast<double>(position) + 1.0) * std::numbers::pi / 4.0;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace kvmusic
