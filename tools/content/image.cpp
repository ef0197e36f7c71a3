/*
 * Holds the floating-point image and the deterministic noise its generators paint with. Each noise
 * value comes from Hash of integer lattice coordinates and a seed, with no random state.
 * PeriodicNoise wraps its lattice coordinates so the pattern repeats, and PeriodicFbm stacks such
 * layers at doubling frequency. PeriodicCellDistance finds the nearest hashed, jittered point
 * among the nine surrounding cells. Clamp01 and Smoothstep shape those values before ToBytes turns
 * pixels into 8-bit bytes.
 */
#include "tools/content/image.h"

#include <algorithm>
#include <cmath>

namespace content {

Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

std::vector<std::uint8_t> Image::ToBytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 3);
  auto byte = [](float v) {
    // Clamps before scaling, so out-of-range channels saturate: 0.5 becomes 127.5, which rounds to
    // 128, and 1.3 becomes 255.
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
  };
  for (const Rgb& p : pixels_) {
    out.push_back(byte(p.r));
    out.push_back(byte(p.g));
    out.push_back(byte(p.b));
  }
  return out;
}

std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Unsigned arithmetic wraps modulo 2^32, so every product is well defined. The
  // shift-and-multiply rounds that follow spread each input bit over the whole result.
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

namespace {

float Lattice(int x, int y, int periodX, int periodY, std::uint32_t seed) {
  // Wraps negative coordinates into range as well: x = -1 with period 4 gives ((-1 % 4) + 4) % 4 =
  // 3.
  const int px = ((x % periodX) + periodX) % periodX, py = ((y % periodY) + periodY) % periodY;
  // Keeps the low 24 bits and divides by their maximum, which gives a value in [0, 1].
  return static_cast<float>(Hash(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py),
                                 seed) &
                            0xFFFFFF) /
         static_cast<float>(0xFFFFFF);
}

// Eases the fraction so the blend has zero slope at each lattice line and no creases appear
// between cells.
float Fade(float t) { return t * t * (3 - 2 * t); }

}  // namespace

float PeriodicNoise(float x, float y, int period, std::uint32_t seed) {
  return PeriodicNoise(x, y, period, period, seed);
}

float PeriodicNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Fade(x - fx), ty = Fade(y - fy);
  const float a = Lattice(ix, iy, periodX, periodY, seed);
  const float b = Lattice(ix + 1, iy, periodX, periodY, seed);
  const float c = Lattice(ix, iy + 1, periodX, periodY, seed);
  const float d = Lattice(ix + 1, iy + 1, periodX, periodY, seed);
  // Bilinear blend of the four corner values, weighted by the eased fractions; the result stays
  // inside the range of the corners.
  return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

float PeriodicFbm(float x, float y, int period, int octaves, std::uint32_t seed) {
  return PeriodicFbm(x, y, period, period, octaves, seed);
}

float PeriodicFbm(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave gets its own seed, so the layers do not repeat the same pattern at different
    // scales.
    sum += weight * PeriodicNoise(x, y, periodX, periodY, seed + static_cast<std::uint32_t>(o) * 101u);
    total += weight;
    x *= 2;
    y *= 2;
    // The period doubles with the frequency, so every layer still wraps at the same picture
    // distance as the first.
    periodX *= 2;
    periodY *= 2;
    weight *= 0.5f;
  }
  // Divides by the weights used so the sum stays in [0, 1]: three octaves use 0.5 + 0.25 + 0.125 =
  // 0.875.
  return sum / total;
}

float PeriodicCellDistance(float x, float y, int cells, std::uint32_t seed, float* second) {
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  float best = 1e9f, next = 1e9f;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = cx + dx, gy = cy + dy;
      // Hashes the wrapped cell, so a neighbour past the edge reuses the point of the cell on the
      // opposite side and the distances tile.
      const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
      const std::uint32_t h = Hash(static_cast<std::uint32_t>(wx), static_cast<std::uint32_t>(wy), seed);
      const float jx = static_cast<float>(h & 0xFFFF) / 65535.0f;
      const float jy = static_cast<float>(h >> 16) / 65535.0f;
      // Keeps each point between 0.15 and 0.85 of its cell. With only the 3x3 neighbourhood
      // searched, this limits how far the true nearest point can lie.
      const float px = static_cast<float>(gx) + 0.15f + 0.7f * jx;
      const float py = static_cast<float>(gy) + 0.15f + 0.7f * jy;
      const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      // Keeps the two smallest distances; a new best pushes the old best down to second place.
      if (d < best) {
        next = best;
        best = d;
      } else if (d < next) {
        next = d;
      }
    }
  }
  if (second) *second = next;
  return best;
}

float Smoothstep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

float Clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

}  // namespace content
