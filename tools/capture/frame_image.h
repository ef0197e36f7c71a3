// A captured picture (0x00RRGGBB rows) and the shaping applied before it is written:
// the letterbox crop and an integer up-scale.
#pragma once

#include <cstdint>
#include <vector>

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Rows [top, top + height) of `source`.
FrameImage CropRows(const FrameImage& source, int top, int height);
// Each pixel becomes a scale x scale block.
FrameImage ScaleNearest(const FrameImage& source, int scale);
// Bilinear between pixel centres (edges clamped), so up-scaled edges stay soft.
FrameImage ScaleSmooth(const FrameImage& source, int scale);
