// The arithmetic of the frame statistics printed with KELVARIN_STATS=1.
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint64_t kMs = 1000000;

// Frames back to back, each drawing for `drawMs` and shown `frameMs` after the previous.
std::vector<FrameTiming> Frames(const std::vector<std::uint64_t>& frameMs, std::uint64_t drawMs) {
  std::vector<FrameTiming> frames;
  std::uint64_t shown = 1000 * kMs;
  for (std::uint64_t ms : frameMs) {
    std::uint64_t start = shown;
    shown += ms * kMs;
    frames.push_back({start, start + drawMs * kMs, shown});
  }
  return frames;
}

TEST(FrameStats, RateSlowestPercentAndWorstFromTheShownMoments) {
  // 200 frames of 10 ms but two: the slowest 1 % are those two.
  std::vector<std::uint64_t> times(198, 10);
  times.insert(times.begin() + 50, 40);
  times.insert(times.begin() + 120, 30);
  FrameSummary s = SummariseFrames(Frames(times, 5), 60);
  EXPECT_EQ(s.framesShown, 200u);
  EXPECT_NEAR(s.averageFps, 200.0 / 2.05, 1e-9);  // 198 * 10 + 40 + 30 ms
  EXPECT_DOUBLE_EQ(s.slowestPercentMs, 30.0);
  EXPECT_DOUBLE_EQ(s.worstMs, 40.0);
  EXPECT_EQ(s.overRefresh, 0u);
}

TEST(FrameStats, FewerThanAHundredFramesReportTheWorstAsTheSlowestPercent) {
  FrameSummary s = SummariseFrames(Frames({16, 17, 50, 16}, 1), 60);
  EXPECT_DOUBLE_EQ(s.slowestPercentMs, 50.0);
  EXPECT_DOUBLE_EQ(s.worstMs, 50.0);
}

TEST(FrameStats, CountsDrawingLongerThanOneRefreshNotTheWaitForIt) {
  // At 60 Hz a refresh is 16.67 ms: drawing 16 ms is in time even when the frame took
  // 33 ms because the present waited for the display; drawing 17 ms is not.
  std::vector<FrameTiming> frames = Frames({33, 33, 20}, 16);
  frames[2].presentNs = frames[2].startNs + 17 * kMs;
  EXPECT_EQ(SummariseFrames(frames, 60).overRefresh, 1u);
  EXPECT_EQ(SummariseFrames(frames, 50).overRefresh, 0u);  // 20 ms at 50 Hz
  FrameTiming exact{0, 1000000000ull / 60, 20 * kMs};
  EXPECT_EQ(SummariseFrames({exact}, 60).overRefresh, 0u);
}

TEST(FrameStats, SlowFramesCountPresentingButNotTheWaitForTheRefresh) {
  // At 60 Hz (16.67 ms a refresh). Each case: drawing, the whole frame to its shown
  // moment, and how much of that was waiting for the display.
  struct Case {
    std::uint64_t drawMs, wholeMs, waitMs;
    bool slow;
  } cases[] = {
      {10, 16, 0, false},
      {10, 30, 14, false},  // a short frame held back to the next refresh
      {10, 17, 0, true},    // drawing in time, presenting made it late
      {17, 17, 0, true},    // drawing alone was too long
      {12, 40, 20, true},   // 20 ms of work beside the wait
      {5, 5, 9, false},     // a wait reported longer than the frame counts as all wait
  };
  for (const Case& c : cases) {
    const FrameTiming frame{100 * kMs, (100 + c.drawMs) * kMs, (100 + c.wholeMs) * kMs,
                            c.waitMs * kMs};
    EXPECT_EQ(SummariseFrames({frame}, 60).slowFrames, c.slow ? 1u : 0u)
        << c.drawMs << " ms drawing, " << c.wholeMs << " ms whole, " << c.waitMs << " ms wait";
  }
}

TEST(FrameStats, AveragesDrawingAndPresentingWithoutTheWaits) {
  // Drawing 10 ms then 8 ms handing over, 6 of them waiting; drawing 4 ms then 12 ms
  // handing over, all waiting.
  const std::vector<FrameTiming> frames = {{0, 10 * kMs, 18 * kMs, 6 * kMs},
                                           {18 * kMs, 22 * kMs, 34 * kMs, 12 * kMs}};
  FrameSummary s = SummariseFrames(frames, 60);
  EXPECT_DOUBLE_EQ(s.drawingMs, 7.0);
  EXPECT_DOUBLE_EQ(s.presentingMs, 1.0);
}

TEST(FrameStats, NoFramesGiveAnEmptySummary) {
  FrameSummary s = SummariseFrames({}, 60);
  EXPECT_EQ(s.framesShown, 0u);
  EXPECT_EQ(s.averageFps, 0.0);
  EXPECT_EQ(s.worstMs, 0.0);
  EXPECT_NE(FormatFrameSummary(s).find("frames shown: 0"), std::string::npos);
}

TEST(FrameStats, PrintsEveryFigure) {
  std::vector<std::uint64_t> times(99, 10);
  times.push_back(25);
  FrameSummary summary = SummariseFrames(Frames(times, 14), 75);
  EXPECT_EQ(FormatFrameSummary(summary).find("renderer"), std::string::npos);
  summary.renderer = "fast software rasterizer at 640x480, copied unscaled into a 640x480 window";
  std::string text = FormatFrameSummary(summary);
  for (const char* part :
       {"frames shown: 100\n", "average rate: 98.5 frames/s\n",
        "slowest 1% of frames: 25.0 ms or more\n", "worst frame: 25.0 ms\n",
        "drawn slower than the display's refresh (75 Hz): 100 (100.0%)\n",
        "presented slower than the refresh (slow frames): 100 (100.0%)\n",
        "average frame: drawing 14.00 ms, presenting 0.11 ms\n",
        "renderer: fast software rasterizer at 640x480, copied unscaled into a 640x480 window\n"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

TEST(FrameStats, WantedOnlyForTheValueOne) {
  struct Case {
    const char* value;
    bool wanted;
  } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
  for (const auto& c : cases) {
    if (c.value)
      setenv("KELVARIN_STATS", c.value, 1);
    else
      unsetenv("KELVARIN_STATS");
    EXPECT_EQ(FrameStatsWanted(), c.wanted) << (c.value ? c.value : "(unset)");
  }
  unsetenv("KELVARIN_STATS");
}

}  // namespace
