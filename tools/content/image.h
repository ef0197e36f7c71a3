// A floating-point RGB picture that the texture generators paint into, and the periodic
// noise they paint with. Everything here is deterministic: integer hashing, no random
// state, so the same build always produces the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb Mix(Rgb a, Rgb b, float t);

class Image {
 public:
  Image(int width, int height, Rgb fill = {});
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  Rgb at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  // Calls f(x, y) for every pixel and stores its result.
  template <typename F>
  void Paint(F f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = f(x, y);
  }
  // 8-bit RGB rows, clamped and rounded.
  std::vector<std::uint8_t> ToBytes() const;

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// Value noise in [0, 1] on a lattice that repeats every `period` cells, so a picture
// sampling one period across its width tiles seamlessly.
float PeriodicNoise(float x, float y, int period, std::uint32_t seed);
float PeriodicNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);
// Sum of `octaves` noise layers, each twice the frequency and half the weight; in [0, 1].
float PeriodicFbm(float x, float y, int period, int octaves, std::uint32_t seed);
float PeriodicFbm(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed);
// Distance to the nearest of `cells` x `cells` jittered points, in cell units, wrapping.
float PeriodicCellDistance(float x, float y, int cells, std::uint32_t seed, float* second);
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c);

float Smoothstep(float edge0, float edge1, float x);
float Clamp01(float x);

}  // namespace content
