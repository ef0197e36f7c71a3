#include "tools/capture/frame_image.h"

#include <algorithm>

FrameImage CropRows(const FrameImage& source, int top, int height) {
  FrameImage out;
  out.width = source.width;
  out.height = height;
  const auto begin = source.pixels.begin() + static_cast<std::ptrdiff_t>(top) * source.width;
  out.pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(height) * source.width);
  return out;
}

FrameImage ScaleNearest(const FrameImage& source, int scale) {
  FrameImage out;
  out.width = source.width * scale;
  out.height = source.height * scale;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const std::uint32_t* row = &source.pixels[static_cast<std::size_t>(y / scale) * source.width];
    std::uint32_t* dst = &out.pixels[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) dst[x] = row[x / scale];
  }
  return out;
}

namespace {

// Weights in 1/256 of the way from sample a to sample b, per output position.
struct Tap {
  int a;
  int b;
  int weight;
};

std::vector<Tap> Taps(int size, int scale) {
  std::vector<Tap> taps(static_cast<std::size_t>(size * scale));
  for (int i = 0; i < size * scale; ++i) {
    // Centre of output pixel i in source pixel units, measured from source centres.
    const int twice = 2 * i + 1 - scale;  // in units of 1 / (2 * scale)
    int a = twice >= 0 ? twice / (2 * scale) : -1;
    int weight = twice >= 0 ? (twice % (2 * scale)) * 256 / (2 * scale) : 256;
    int b = a + 1;
    a = std::clamp(a, 0, size - 1);
    b = std::clamp(b, 0, size - 1);
    taps[static_cast<std::size_t>(i)] = {a, b, weight};
  }
  return taps;
}

std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((p >> shift) & 0xFF);
    const int b = static_cast<int>((q >> shift) & 0xFF);
    const int c = (a * (256 - weight) + b * weight + 128) >> 8;
    out |= static_cast<std::uint32_t>(c) << shift;
  }
  return out;
}

}  // namespace

FrameImage ScaleSmooth(const FrameImage& source, int scale) {
  FrameImage out;
  out.width = source.width * scale;
  out.height = source.height * scale;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  const std::vector<Tap> columns = Taps(source.width, scale);
  const std::vector<Tap> rows = Taps(source.height, scale);
  for (int y = 0; y < out.height; ++y) {
    const Tap& r = rows[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = &source.pixels[static_cast<std::size_t>(r.a) * source.width];
    const std::uint32_t* lower = &source.pixels[static_cast<std::size_t>(r.b) * source.width];
    std::uint32_t* dst = &out.pixels[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) {
      const Tap& c = columns[static_cast<std::size_t>(x)];
      dst[x] = Mix(Mix(upper[c.a], upper[c.b], c.weight), Mix(lower[c.a], lower[c.b], c.weight),
                   r.weight);
    }
  }
  return out;
}
