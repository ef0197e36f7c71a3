/*
 * Crops and downsamples frames of 0x00RRGGBB pixels. Rows selects a band of rows without copying.
 * AverageBlocks shrinks a view by n in each direction, averaging n x n samples into each output
 * pixel. It writes into a caller-owned FrameImage that is resized on every call.
 */
#include "tools/capture/frame_image.h"

#include <algorithm>

FrameView Rows(FrameView source, int top, int height) {
  // The view points into the same pixels and is not bounds-checked, so top + height must stay
  // within the source.
  return {source.pixels + static_cast<std::ptrdiff_t>(top) * source.width, source.width, height};
}

namespace {

// The channels of 0x00RRGGBB spread into 16-bit lanes, so that up to 257 pixels add up
// without one channel carrying into the next.
inline std::uint64_t Spread(std::uint32_t p) {
  // Red goes to bits 32-47, green to 16-31 and blue to 0-15. Since 257 * 255 = 65535, a lane never
  // carries into the next.
  return (static_cast<std::uint64_t>(p & 0xFF0000u) << 16) |
         (static_cast<std::uint64_t>(p & 0x00FF00u) << 8) | (p & 0x0000FFu);
}

// The source index of each block's samples along one axis, the border repeated.
std::vector<int> SampleIndices(int outSize, int sourceSize, int n) {
  std::vector<int> indices(static_cast<std::size_t>(outSize) * n);
  for (int i = 0; i < outSize; ++i)
    for (int k = 0; k < n; ++k)
      indices[static_cast<std::size_t>(i) * n + k] = std::clamp(n * i - n / 2 + k, 0, sourceSize - 1);
  return indices;
}

}  // namespace

void AverageBlocks(FrameView source, int n, FrameImage& out) {
  // Integer division drops leftover rows and columns that do not fill a whole block.
  out.width = source.width / n;
  out.height = source.height / n;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  const std::vector<int> columns = SampleIndices(out.width, source.width, n);
  const std::vector<int> rows = SampleIndices(out.height, source.height, n);
  const std::uint64_t count = static_cast<std::uint64_t>(n) * n;
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(out.width));
  for (int y = 0; y < out.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < n; ++k) {
      const std::uint32_t* row =
          source.pixels + static_cast<std::size_t>(rows[static_cast<std::size_t>(y) * n + k]) * source.width;
      const int* column = columns.data();
      for (int x = 0; x < out.width; ++x, column += n) {
        std::uint64_t sum = 0;
        for (int c = 0; c < n; ++c) sum += Spread(row[column[c]]);
        sums[static_cast<std::size_t>(x)] += sum;
      }
    }
    std::uint32_t* dst = &out.pixels[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) {
      const std::uint64_t sum = sums[static_cast<std::size_t>(x)];
      const auto lane = [&](int shift) {
        // Adding count/2 before dividing rounds to nearest. With n = 2, a lane sum of 3 gives (3 +
        // 2) / 4 = 1.
        return static_cast<std::uint32_t>((((sum >> shift) & 0xFFFF) + count / 2) / count);
      };
      // Only the three lanes are packed back, so the top byte of each output pixel is zero.
      dst[x] = (lane(32) << 16) | (lane(16) << 8) | lane(0);
    }
  }
}
