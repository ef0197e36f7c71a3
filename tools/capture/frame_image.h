// A captured picture (0x00RRGGBB rows, packed) and the shaping applied before it is
// written: the letterbox crop, and the average that turns a supersampled render into the
// output size.
#pragma once

#include <cstdint>
#include <vector>

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Pixels owned elsewhere: `height` packed rows of `width`.
struct FrameView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

inline FrameView View(const FrameImage& image) { return {image.pixels.data(), image.width, image.height}; }

// Rows [top, top + height) of `source`, without copying.
FrameView Rows(FrameView source, int top, int height);

// Each n x n block of `source` averaged (rounded to nearest) into one pixel of `out`, which
// is resized to source / n. The block of output pixel i starts at n * i - n / 2: the
// samples whose centres lie in that pixel's square when pixel centres sit on whole
// coordinates, as in the render. Samples past the border repeat the border.
void AverageBlocks(FrameView source, int n, FrameImage& out);
