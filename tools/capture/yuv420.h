// The picture as the video encoder takes it: BT.709 Y'CbCr in the video range (Y' 16 to
// 235, Cb and Cr 16 to 240), chroma at half the resolution both ways (4:2:0), as three
// planes one after the other (Y', then Cb, then Cr). Converting here rather than in the
// encoder's process saves it a single-threaded conversion and cuts the bytes through the
// pipe from 4 to 1.5 a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/capture/frame_image.h"

struct Yuv420Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> planes;  // width x height Y', then two (width/2) x (height/2)
};

// Each chroma sample is that of the average colour of a 2 x 2 block of pixels, so the
// sizes must be even (4:2:0 video has no odd sizes anyway). False, `out` untouched, when
// either is odd or not positive.
bool ConvertToYuv420(FrameView rgb, Yuv420Image& out);
