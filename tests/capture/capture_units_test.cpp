// The capture's own arithmetic and command line: the virtual clock, the up-scales, the
// options and their errors.
#include <gtest/gtest.h>

#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/frame_image.h"
#include "tools/capture/virtual_clock.h"

TEST(VirtualClock, FramesSeeWholeFramesOfSongAndTicks) {
  struct Case {
    std::uint64_t frame;
    int fps;
    std::uint32_t bytes;
    std::uint32_t tick;
  };
  const Case cases[] = {
      {0, 60, 0, 0},           {1, 60, 2940, 16},        {3, 60, 8820, 50},
      {60, 60, 176400, 1000},  {1, 7, 25200, 142},       {2, 7, 50400, 285},
      {11371, 60, 33430740, 189516},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualStreamBytes(c.frame, c.fps), c.bytes) << c.frame << " at " << c.fps;
    EXPECT_EQ(VirtualTickOffset(c.frame, c.fps), c.tick) << c.frame << " at " << c.fps;
  }
}

TEST(VirtualClock, FirstFrameAtSongPosIsTheFirstToReachIt) {
  for (int fps : {1, 24, 30, 60, 144}) {
    for (std::uint32_t songPos : {0u, 1u, 516u, 1035u, 3342u, 3343u}) {
      const std::uint64_t k = FirstFrameAtSongPos(songPos, fps);
      EXPECT_GE(VirtualStreamBytes(k, fps) / kBytesPerSongPos, songPos) << fps;
      if (k > 0) EXPECT_LT(VirtualStreamBytes(k - 1, fps) / kBytesPerSongPos, songPos) << fps;
    }
  }
}

TEST(FrameImage, NearestRepeatsAndSmoothBlendsBetweenCentres) {
  const FrameImage source{2, 1, {0x000000, 0xFF8040}};
  const FrameImage nearest = ScaleNearest(source, 2);
  EXPECT_EQ(nearest.pixels, (std::vector<std::uint32_t>{0x000000, 0x000000, 0xFF8040, 0xFF8040,
                                                        0x000000, 0x000000, 0xFF8040, 0xFF8040}));
  const FrameImage smooth = ScaleSmooth(source, 2);
  ASSERT_EQ(smooth.width, 4);
  ASSERT_EQ(smooth.height, 2);
  // Output centres at source positions -0.25, 0.25, 0.75, 1.25: clamped, 1/4, 3/4, clamped.
  EXPECT_EQ(smooth.pixels[0], 0x000000u);
  EXPECT_EQ(smooth.pixels[1], 0x402010u);
  EXPECT_EQ(smooth.pixels[2], 0xBF6030u);
  EXPECT_EQ(smooth.pixels[3], 0xFF8040u);
  EXPECT_EQ(smooth.pixels[4], smooth.pixels[0]);
}

TEST(FrameImage, CropKeepsTheRowsAsked) {
  const FrameImage source{1, 4, {1, 2, 3, 4}};
  const FrameImage band = CropRows(source, 1, 2);
  EXPECT_EQ(band.pixels, (std::vector<std::uint32_t>{2, 3}));
}

TEST(CaptureOptions, ParsesEveryOption) {
  const char* argv[] = {"kelvarin-capture", "--out", "show.mp4", "--frames", "f", "--at",
                        "516,1035", "--png", "p", "--fps", "30", "--from", "500", "--to",
                        "600", "--device", "ref", "--scale", "2", "--filter", "smooth",
                        "--band", "--show-dir", "s", "--trace", "t.ktrace"};
  CaptureOptions options;
  std::string error;
  ASSERT_TRUE(ParseCaptureOptions(static_cast<int>(std::size(argv)), argv, options, error))
      << error;
  EXPECT_EQ(options.videoPath, "show.mp4");
  EXPECT_EQ(options.framesDir, "f");
  EXPECT_EQ(options.stillMarks, (std::vector<std::uint32_t>{516, 1035}));
  EXPECT_EQ(options.stillPrefix, "p");
  EXPECT_EQ(options.fps, 30);
  EXPECT_EQ(options.from, 500u);
  EXPECT_EQ(options.to, 600u);
  EXPECT_TRUE(options.referenceDevice);
  EXPECT_EQ(options.scale, 2);
  EXPECT_TRUE(options.smoothScale);
  EXPECT_TRUE(options.bandOnly);
  EXPECT_EQ(options.showDir, "s");
  EXPECT_EQ(options.tracePath, "t.ktrace");
}

TEST(CaptureOptions, RefusesUnusableCommandLines) {
  const std::vector<std::vector<const char*>> lines = {
      {},                                  // nothing to write
      {"--at", "516"},                     // stills without a prefix
      {"--png", "p"},                      // a prefix without stills
      {"--null", "--fps", "0"},            // no frames per second
      {"--null", "--scale", "9"},          // too large
      {"--null", "--at", "5,,6", "--png", "p"},
      {"--null", "--from", "700", "--to", "600"},
      {"--null", "--device", "gpu"},
      {"--null", "--filter", "cubic"},
      {"--null", "--fps"},                 // missing value
      {"--null", "--colour"},              // unknown
  };
  for (const auto& line : lines) {
    std::vector<const char*> argv = {"kelvarin-capture"};
    argv.insert(argv.end(), line.begin(), line.end());
    CaptureOptions options;
    std::string error;
    EXPECT_FALSE(ParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error))
        << (line.empty() ? "(empty)" : line.back());
    EXPECT_FALSE(error.empty());
  }
}
