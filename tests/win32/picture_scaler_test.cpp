// The CPU scaler of windows without a graphics processor: the filter itself on pictures
// small enough to work out by hand, and the fast scaler against the pixel-by-pixel
// reference, bit for bit, over enlargements, reductions, odd sizes and thread counts.
#include "platform/win32/picture_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(PictureScaler, FiltersBetweenPixelCentresAndClampsAtTheEdges) {
  // Two pixels, black and white, to four: the outer target centres lie beyond the source
  // centres (the edge pixel), the inner ones a quarter and three quarters of the way.
  const std::uint32_t picture[2] = {0x00000000u, 0x00FFFFFFu};
  std::vector<std::uint32_t> reference(4), fast(4);
  ScalePictureReference({picture, 2, 1, 2}, {reference.data(), 4, 1, 4});
  PictureScaler(1).Scale({picture, 2, 1, 2}, {fast.data(), 4, 1, 4});
  const std::vector<std::uint32_t> expected = {0x00000000u, 0x00404040u, 0x00BFBFBFu, 0x00FFFFFFu};
  EXPECT_EQ(reference, expected);
  EXPECT_EQ(fast, expected);
}

TEST(PictureScaler, FlatColourStaysExact) {
  std::vector<std::uint32_t> picture(7 * 5, 0x00C0FFEEu), out(23 * 16);
  PictureScaler(2).Scale({picture.data(), 7, 5, 7}, {out.data(), 23, 16, 23});
  for (std::uint32_t pixel : out) ASSERT_EQ(pixel, 0x00C0FFEEu);
}

TEST(PictureScaler, FastAgreesWithTheReferenceBitForBit) {
  struct Case {
    int fromW, fromH, toW, toH, threads;
  } cases[] = {
      {640, 480, 1440, 1080, 2},  // the show full screen on 1920x1080
      {640, 480, 640, 480, 2},    // windowed: copied
      {640, 480, 1024, 768, 2},
      {7, 5, 23, 17, 3},          // odd factors, more threads than usual
      {9, 9, 4, 3, 2},            // smaller than the picture
      {1, 1, 3, 3, 1},
      {3, 2, 6, 1, 4},            // fewer target rows than threads
      {5, 3, 21, 9, 1},           // a width whose channels do not fill whole vector steps
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    // Pitches wider than the pictures: nothing outside them may be read or written.
    const int fromPitch = c.fromW + 3, toPitch = c.toW + 5;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(fromPitch) * c.fromH);
    for (std::uint32_t& pixel : picture) pixel = random() & 0x00FFFFFFu;
    std::vector<std::uint32_t> reference(static_cast<std::size_t>(toPitch) * c.toH, 0xDEADBEEFu);
    std::vector<std::uint32_t> fast = reference;
    ScalePictureReference({picture.data(), c.fromW, c.fromH, fromPitch},
                          {reference.data(), c.toW, c.toH, toPitch});
    PictureScaler scaler(c.threads);
    // Twice: the helpers must take the second job as well as the first.
    for (int round = 0; round < 2; ++round)
      scaler.Scale({picture.data(), c.fromW, c.fromH, fromPitch}, {fast.data(), c.toW, c.toH, toPitch});
    SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " to " << c.toW << "x"
                                    << c.toH << " on " << c.threads << " threads");
    ASSERT_EQ(fast, reference);
    for (int y = 0; y < c.toH; ++y)
      for (int x = c.toW; x < toPitch; ++x)
        ASSERT_EQ(fast[static_cast<std::size_t>(y * toPitch + x)], 0xDEADBEEFu);
  }
}

}  // namespace
