// Frame statistics of one run of the show, printed at its end when KELVARIN_STATS=1 is in
// the environment: frames shown, average rate, the slow end of the frame times, and how
// many frames took longer to draw than the display takes to show one.
// Depends on nothing. Times are nanoseconds of one monotonic clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame: when its work began, when it handed its picture to the display (the drawing
// is done; what follows may be a wait for the display), and when that hand-over returned.
struct FrameTiming {
  std::uint64_t startNs;
  std::uint64_t presentNs;
  std::uint64_t shownNs;
};

struct FrameSummary {
  std::size_t framesShown = 0;
  double averageFps = 0;        // frames over the time from the first start to the last shown
  double slowestPercentMs = 0;  // the slowest 1 % of frames (at least one) took this or more
  double worstMs = 0;           // longest frame time
  std::size_t overRefresh = 0;  // frames whose drawing took longer than one refresh
  int refreshHz = 0;
};

// A frame's time is from the previous frame's shown moment to its own (the first frame's
// from its own start). Empty input gives an all-zero summary.
FrameSummary SummariseFrames(const std::vector<FrameTiming>& frames, int refreshHz);
std::string FormatFrameSummary(const FrameSummary& summary);
// True when KELVARIN_STATS is "1".
bool FrameStatsWanted();
