// The capture's own RGB to Y'CbCr 4:2:0 conversion against the BT.709 formulas worked in
// floating point: known colours, the layout of the planes and blocks, random pictures of
// several sizes (the vector loop's tails included), and the sizes it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/capture/yuv420.h"

namespace {

struct Ycc {
  double y, cb, cr;
};

// BT.709 with the video range: E'y = 0.2126 R + 0.7152 G + 0.0722 B on 0..1 channels,
// Y' = 16 + 219 E'y, Cb = 128 + 224 (B - E'y) / 1.8556, Cr = 128 + 224 (R - E'y) / 1.5748.
// The top byte of a pixel is not part of its colour.
Ycc Reference(double r, double g, double b) {
  r /= 255.0;
  g /= 255.0;
  b /= 255.0;
  const double ey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {16.0 + 219.0 * ey, 128.0 + 224.0 * (b - ey) / 1.8556, 128.0 + 224.0 * (r - ey) / 1.5748};
}
Ycc Reference(std::uint32_t p) { return Reference((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// The chroma of a block is that of its average colour (the same as the average of its
// pixels' chroma, the formulas being linear).
Ycc ReferenceOfBlock(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  const auto mean = [&](int shift) {
    return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF)) / 4.0;
  };
  return Reference(mean(16), mean(8), mean(0));
}

// How far `got` is from the exact value, in levels.
double Off(std::uint8_t got, double exact) { return std::abs(got - exact); }

Yuv420Image Convert(const std::vector<std::uint32_t>& pixels, int width, int height) {
  Yuv420Image out;
  EXPECT_TRUE(ConvertToYuv420({pixels.data(), width, height}, out));
  return out;
}

// Every sample of `out` within one level of the formulas on `pixels`.
void ExpectAgreesWithReference(const std::vector<std::uint32_t>& pixels, int width, int height,
                               const Yuv420Image& out) {
  ASSERT_EQ(out.width, width);
  ASSERT_EQ(out.height, height);
  ASSERT_EQ(out.planes.size(), static_cast<std::size_t>(width * height * 3 / 2));
  const std::uint8_t* cb = out.planes.data() + width * height;
  const std::uint8_t* cr = cb + width * height / 4;
  int worst = 0;  // keeps a broken conversion from printing thousands of lines
  for (int y = 0; y < height && worst < 10; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[y * width + x];
      const double exact = Reference(p).y;
      if (Off(out.planes[y * width + x], exact) > 1.0 && ++worst < 10)
        ADD_FAILURE() << "Y' at " << x << "," << y << " of " << std::hex << p << std::dec << ": "
                      << int{out.planes[y * width + x]} << ", exactly " << exact;
    }
  for (int y = 0; y < height / 2 && worst < 10; ++y)
    for (int x = 0; x < width / 2; ++x) {
      const auto at = [&](int dx, int dy) { return pixels[(2 * y + dy) * width + 2 * x + dx]; };
      const Ycc exact = ReferenceOfBlock(at(0, 0), at(1, 0), at(0, 1), at(1, 1));
      const int i = y * (width / 2) + x;
      if ((Off(cb[i], exact.cb) > 1.0 || Off(cr[i], exact.cr) > 1.0) && ++worst < 10)
        ADD_FAILURE() << "block " << x << "," << y << ": Cb " << int{cb[i]} << " Cr " << int{cr[i]}
                      << ", exactly " << exact.cb << " " << exact.cr;
    }
}

TEST(Yuv420, KnownColoursHaveTheirBt709VideoRangeValues) {
  // The primaries, secondaries, black and white as published for BT.709 in 8 bits, and
  // greys; the fast conversion and the formulas both give them (to the nearest level).
  struct Case {
    std::uint32_t rgb;
    int y, cb, cr;
  };
  const Case cases[] = {
      {0x000000, 16, 128, 128},  {0xFFFFFF, 235, 128, 128}, {0x808080, 126, 128, 128},
      {0x010101, 17, 128, 128},  {0xFEFEFE, 234, 128, 128}, {0xFF0000, 63, 102, 240},
      {0x00FF00, 173, 42, 26},   {0x0000FF, 32, 240, 118},  {0xFFFF00, 219, 16, 138},
      {0x00FFFF, 188, 154, 16},  {0xFF00FF, 78, 214, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
    const Ycc exact = Reference(c.rgb);
    EXPECT_EQ(std::lround(exact.y), c.y);
    EXPECT_EQ(std::lround(exact.cb), c.cb);
    EXPECT_EQ(std::lround(exact.cr), c.cr);
    // A whole 2 x 2 picture of the colour, with something in the unused top byte.
    const Yuv420Image out = Convert(std::vector<std::uint32_t>(4, c.rgb | 0xA5000000u), 2, 2);
    ASSERT_EQ(out.planes.size(), 6u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.planes[i], c.y);
    EXPECT_EQ(out.planes[4], c.cb);
    EXPECT_EQ(out.planes[5], c.cr);
  }
}

TEST(Yuv420, PlanesFollowEachOtherAndEachChromaSampleIsItsOwnBlock) {
  // 4 x 4: blocks red, blue (top) and green, a mix of all four (bottom). Y' fills the
  // first 16 bytes row by row, then 4 Cb, then 4 Cr, each in block order.
  const std::uint32_t R = 0xFF0000, B = 0x0000FF, G = 0x00FF00, W = 0xFFFFFF, K = 0x000000;
  const std::vector<std::uint32_t> pixels = {R, R, B, B,  //
                                             R, R, B, B,  //
                                             G, G, W, R,  //
                                             G, G, K, B};
  const Yuv420Image out = Convert(pixels, 4, 4);
  const std::vector<std::uint8_t> luma(out.planes.begin(), out.planes.begin() + 16);
  EXPECT_EQ(luma, (std::vector<std::uint8_t>{63, 63, 32, 32, 63, 63, 32, 32, 173, 173, 235, 63,
                                             173, 173, 16, 32}));
  // The mixed block's average is (255 + 255) / 4 red, 255 / 4 green, (255 + 255) / 4 blue.
  const Ycc mixed = ReferenceOfBlock(W, R, K, B);
  const std::vector<std::uint8_t> cb(out.planes.begin() + 16, out.planes.begin() + 20);
  const std::vector<std::uint8_t> cr(out.planes.begin() + 20, out.planes.end());
  EXPECT_EQ(cb, (std::vector<std::uint8_t>{102, 240, 42, static_cast<std::uint8_t>(std::lround(mixed.cb))}));
  EXPECT_EQ(cr, (std::vector<std::uint8_t>{240, 118, 26, static_cast<std::uint8_t>(std::lround(mixed.cr))}));
}

TEST(Yuv420, RandomPicturesAgreeWithTheFormulasWithinOneLevel) {
  // Sizes from one block up, including widths whose rows end part-way through a vector;
  // random pixels (top bytes too), and random pixels from a few colours, where blocks of
  // one colour make the exact values land near half levels less by chance.
  std::mt19937 random(709);
  const std::pair<int, int> sizes[] = {{2, 2}, {6, 2}, {2, 6}, {18, 4}, {34, 10}, {66, 2}, {640, 480}};
  const std::uint32_t palette[] = {0x000000, 0xFFFFFF, 0x7F3FBF, 0x10EB80, 0xC0C0C0, 0x0105FE};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& p : pixels) p = random();
    ExpectAgreesWithReference(pixels, width, height, Convert(pixels, width, height));
    for (std::uint32_t& p : pixels) p = palette[random() % std::size(palette)];
    ExpectAgreesWithReference(pixels, width, height, Convert(pixels, width, height));
  }
}

TEST(Yuv420, EveryLevelOfEachChannelAgreesWithTheFormulas) {
  // Every level of each channel alone and of grey, as whole blocks: the extremes of the
  // fixed-point weights.
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t v = 0; v < 256; ++v)
    for (std::uint32_t p : {v << 16, v << 8, v, v * 0x010101u}) pixels.insert(pixels.end(), {p, p});
  const int width = static_cast<int>(pixels.size());
  pixels.insert(pixels.end(), pixels.begin(), pixels.end());  // the block's second row
  ExpectAgreesWithReference(pixels, width, 2, Convert(pixels, width, 2));
}

TEST(Yuv420, RefusesSizesWithoutWholeBlocks) {
  const std::vector<std::uint32_t> pixels(16, 0xFFFFFF);
  const std::pair<int, int> sizes[] = {{3, 2}, {2, 3}, {3, 3}, {1, 4}, {0, 2}, {2, 0}, {-2, 2}};
  for (const auto& [width, height] : sizes) {
    Yuv420Image out;
    out.planes = {1, 2, 3};
    EXPECT_FALSE(ConvertToYuv420({pixels.data(), width, height}, out)) << width << "x" << height;
    EXPECT_EQ(out.planes, (std::vector<std::uint8_t>{1, 2, 3})) << "left as it was";
  }
}

}  // namespace
