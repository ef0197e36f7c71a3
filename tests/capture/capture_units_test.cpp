// The capture's own arithmetic and command line: the virtual clock, the band crop and the
// supersampling average, the hand-over to the writer thread, the options and their errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/frame_image.h"
#include "tools/capture/frame_queue.h"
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
      if (k > 0) {
        EXPECT_LT(VirtualStreamBytes(k - 1, fps) / kBytesPerSongPos, songPos) << fps;
      }
    }
  }
}

TEST(FrameImage, AveragingUndoesARenderAtTheScaleItsBlocksAssume) {
  // At scale n the pixel centred at c covers the samples centred n * c - n / 2 up to
  // n * c - n / 2 + n - 1; a picture made that way averages back exactly, borders included.
  const FrameImage small{3, 2, {0x000000, 0xFF8040, 0x102030, 0xFFFFFF, 0x7F7F7F, 0x0000FF}};
  for (int n : {2, 3, 4}) {
    FrameImage large{3 * n, 2 * n, {}};
    large.pixels.resize(static_cast<std::size_t>(large.width) * large.height);
    for (int y = 0; y < large.height; ++y)
      for (int x = 0; x < large.width; ++x) {
        const int sx = std::min((x + n / 2) / n, 2), sy = std::min((y + n / 2) / n, 1);
        large.pixels[static_cast<std::size_t>(y) * large.width + x] = small.pixels[sy * 3 + sx];
      }
    FrameImage back;
    AverageBlocks(View(large), n, back);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, small.pixels) << n;
  }
}

TEST(FrameImage, AveragingRoundsEachChannelToNearest) {
  // n = 2 on a 4 x 2 source gives 2 x 1; output row 0 takes rows -1 and 0, that is row 0
  // twice (the border repeats), so row 1 is past every block.
  const FrameImage source{4, 2, {0, 0x010000, 0x0000FF, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
  FrameImage out;
  AverageBlocks(View(source), 2, out);
  ASSERT_EQ(out.pixels.size(), 2u);
  EXPECT_EQ(out.pixels[0], 0u);  // columns -1 and 0: column 0 twice
  // Columns 1 and 2: red (1 + 0) * 2 / 4 = 0.5 rounds up, blue 255 * 2 / 4 = 127.5 too.
  EXPECT_EQ(out.pixels[1], 0x010080u);
}

TEST(FrameImage, RowsViewTheBandWithoutCopying) {
  const FrameImage source{1, 4, {1, 2, 3, 4}};
  const FrameView band = Rows(View(source), 1, 2);
  EXPECT_EQ(band.pixels, source.pixels.data() + 1);
  EXPECT_EQ(band.height, 2);
}

TEST(FrameQueue, FramesArriveInOrderAndTheirBuffersComeBack) {
  FrameQueue queue(2);
  CapturedFrame a, b;
  ASSERT_TRUE(queue.Acquire(a));
  a.pixels.assign(100, 1u);
  a.stills = {7};
  const std::uint32_t* bufferA = a.pixels.data();
  queue.Submit(std::move(a));
  ASSERT_TRUE(queue.Acquire(b));
  b.pixels.assign(100, 2u);
  const std::uint32_t* bufferB = b.pixels.data();
  queue.Submit(std::move(b));

  // Both frames are out: a third waits until the writer returns one.
  std::atomic<bool> third{false};
  std::thread producer([&] {
    CapturedFrame c;
    if (queue.Acquire(c)) {
      third = true;
      // A returned frame's buffer, reused.
      EXPECT_TRUE(c.pixels.data() == bufferA || c.pixels.data() == bufferB);
      EXPECT_TRUE(c.stills.empty());       // and nothing of its choices
      queue.Submit(std::move(c));
    }
    queue.Close();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(third);
  CapturedFrame taken;
  ASSERT_TRUE(queue.Take(taken));
  EXPECT_EQ(taken.pixels.front(), 1u);
  EXPECT_EQ(taken.stills, std::vector<std::uint32_t>{7});
  queue.Return(std::move(taken));
  ASSERT_TRUE(queue.Take(taken));
  EXPECT_EQ(taken.pixels.front(), 2u);
  queue.Return(std::move(taken));
  ASSERT_TRUE(queue.Take(taken));
  queue.Return(std::move(taken));
  producer.join();
  EXPECT_TRUE(third);
  EXPECT_FALSE(queue.Take(taken));  // closed and drained
}

TEST(FrameQueue, AWriterThatGivesUpReleasesTheRenderSide) {
  FrameQueue queue(1);
  CapturedFrame frame;
  ASSERT_TRUE(queue.Acquire(frame));
  queue.Submit(std::move(frame));
  std::thread producer([&] {
    CapturedFrame next;
    EXPECT_FALSE(queue.Acquire(next));  // would wait for ever without the give-up
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  queue.GiveUp();
  producer.join();
  EXPECT_FALSE(queue.Take(frame));
}

TEST(CaptureOptions, ParsesEveryOption) {
  const char* argv[] = {"kelvarin-capture", "--out", "show.mp4", "--frames", "f", "--at",
                        "516,1035", "--png", "p", "--fps", "30", "--from", "500", "--to",
                        "600", "--device", "ref", "--scale", "2", "--ssaa", "3", "--crf", "23",
                        "--preset", "slow", "--band", "--show-dir", "s", "--trace", "t.ktrace"};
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
  EXPECT_EQ(options.ssaa, 3);
  EXPECT_EQ(options.encoder.crf, 23);
  EXPECT_EQ(options.encoder.preset, "slow");
  EXPECT_TRUE(options.bandOnly);
  EXPECT_EQ(options.showDir, "s");
  EXPECT_EQ(options.tracePath, "t.ktrace");

  const char* gpu[] = {"kelvarin-capture", "--null", "--device", "gpu", "--msaa", "4"};
  ASSERT_TRUE(ParseCaptureOptions(static_cast<int>(std::size(gpu)), gpu, options, error)) << error;
  EXPECT_TRUE(options.gpuDevice);
  EXPECT_FALSE(options.referenceDevice);
  EXPECT_EQ(options.msaa, 4);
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
      {"--null", "--device", "vulkan"},
      {"--null", "--msaa", "4"},           // multisampling is the GPU's
      {"--null", "--device", "gpu", "--msaa", "0"},
      {"--null", "--device", "gpu", "--msaa", "17"},
      {"--null", "--ssaa", "5"},
      {"--null", "--ssaa", "0"},
      {"--null", "--crf", "52"},
      {"--null", "--preset", "turbo"},
      {"--null", "--scale", "8", "--ssaa", "4"},  // 20480 pixels wide
      {"--null", "--filter", "smooth"},          // the pixel up-scale is gone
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
