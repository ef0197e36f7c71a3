// Linear and point resampling of 32-bit pixels, one channel at a time, in float32.
#include "platform/d3dx8/texture_resample.h"

#include <algorithm>
#include <cmath>

namespace {

// Where destination texel centre `d` falls in source coordinates (texel centres at
// integers), clamped to the source.
float SourceCoordinate(std::uint32_t d, std::uint32_t srcSize, std::uint32_t dstSize) {
  // With src 3 and dst 4, texel 1 maps to 1.5 * 0.75 - 0.5 = 0.625, texel 0 to -0.125 and texel 3
  // to 2.125; the clamp turns those two ends into 0 and 2, which repeats the edge texels.
  const float s = (static_cast<float>(d) + 0.5f) * static_cast<float>(srcSize) /
                      static_cast<float>(dstSize) - 0.5f;
  return std::clamp(s, 0.0f, static_cast<float>(srcSize - 1));
}

// Extracts the 8-bit channel at `shift`: 0 is blue, 8 green, 16 red and 24 alpha for 0xAARRGGBB.
float Channel(std::uint32_t pixel, int shift) {
  return static_cast<float>((pixel >> shift) & 0xFFu);
}

}  // namespace

std::vector<std::uint32_t> ResampleLinear(const std::vector<std::uint32_t>& src,
                                          std::uint32_t srcWidth, std::uint32_t srcHeight,
                                          std::uint32_t dstWidth, std::uint32_t dstHeight) {
  std::vector<std::uint32_t> dst(std::size_t{dstWidth} * dstHeight);
  for (std::uint32_t y = 0; y < dstHeight; ++y) {
    const float sy = SourceCoordinate(y, srcHeight, dstHeight);
    // The coordinate is clamped to be non-negative, so truncation acts as floor; y1 stops at the
    // last row, so at the bottom edge both rows are the same.
    const std::uint32_t y0 = static_cast<std::uint32_t>(sy);
    const std::uint32_t y1 = std::min(y0 + 1, srcHeight - 1);
    const float fy = sy - static_cast<float>(y0);
    for (std::uint32_t x = 0; x < dstWidth; ++x) {
      const float sx = SourceCoordinate(x, srcWidth, dstWidth);
      const std::uint32_t x0 = static_cast<std::uint32_t>(sx);
      const std::uint32_t x1 = std::min(x0 + 1, srcWidth - 1);
      const float fx = sx - static_cast<float>(x0);
      const std::uint32_t p00 = src[std::size_t{y0} * srcWidth + x0];
      const std::uint32_t p01 = src[std::size_t{y0} * srcWidth + x1];
      const std::uint32_t p10 = src[std::size_t{y1} * srcWidth + x0];
      const std::uint32_t p11 = src[std::size_t{y1} * srcWidth + x1];
      std::uint32_t out = 0;
      // All four channels, alpha included, are interpolated separately and packed back at the same
      // shift.
      for (int shift = 0; shift < 32; shift += 8) {
        const float top = Channel(p00, shift) * (1.0f - fx) + Channel(p01, shift) * fx;
        const float bottom = Channel(p10, shift) * (1.0f - fx) + Channel(p11, shift) * fx;
        const float v = top * (1.0f - fy) + bottom * fy;
        // Each channel is a weighted mean of four 0..255 values, rounded half up; for example, 10
        // and 20 at fx = 0.625 give 16.25, which is stored as 16.
        out |= static_cast<std::uint32_t>(std::floor(v + 0.5f)) << shift;
      }
      dst[std::size_t{y} * dstWidth + x] = out;
    }
  }
  return dst;
}

std::vector<std::uint32_t> ResamplePoint(const std::vector<std::uint32_t>& src,
                                         std::uint32_t srcWidth, std::uint32_t srcHeight,
                                         std::uint32_t dstWidth, std::uint32_t dstHeight) {
  std::vector<std::uint32_t> dst(std::size_t{dstWidth} * dstHeight);
  for (std::uint32_t y = 0; y < dstHeight; ++y) {
    // lround rounds halves away from zero: for src 4 and dst 2 the coordinates are 0.5 and 2.5, so
    // texels 1 and 3 are picked; the clamp keeps every index inside the source.
    const auto sy = static_cast<std::uint32_t>(std::lround(SourceCoordinate(y, srcHeight, dstHeight)));
    for (std::uint32_t x = 0; x < dstWidth; ++x) {
      const auto sx = static_cast<std::uint32_t>(std::lround(SourceCoordinate(x, srcWidth, dstWidth)));
      dst[std::size_t{y} * dstWidth + x] = src[std::size_t{sy} * srcWidth + sx];
    }
  }
  return dst;
}
