// Frame statistics of one run of the show, printed at its end when KELVARIN_STATS=1 is in
// the environment: frames shown, average rate, the slow end of the frame times, how many
// frames took longer to draw than the display takes to show one, how many took longer to
// draw and present, and which renderer drew them at what size.
// Depends on nothing. Times are nanoseconds of one monotonic clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame: when its work began, when it handed its picture to the display (the drawing
// is done), when that hand-over returned, and how much of the hand-over was spent waiting
// for the display's refresh rather than presenting.
struct FrameTiming {
  std::uint64_t startNs;
  std::uint64_t presentNs;
  std::uint64_t shownNs;
  std::uint64_t waitNs = 0;
};

struct FrameSummary {
  std::size_t framesShown = 0;
  double averageFps = 0;        // frames over the time from the first start to the last shown
  double slowestPercentMs = 0;  // the slowest 1 % of frames (at least one) took this or more
  double worstMs = 0;           // longest frame time
  std::size_t overRefresh = 0;  // frames whose drawing took longer than one refresh
  std::size_t slowFrames = 0;   // frames whose drawing and presenting took longer than one
  double drawingMs = 0;         // average drawing time a frame
  double presentingMs = 0;      // average presenting time a frame, less the waits
  int refreshHz = 0;
  std::string renderer;         // which renderer drew, at what size; not printed when empty
};

// A frame's time is from the previous frame's shown moment to its own (the first frame's
// from its own start). A frame is slow when its start to its shown moment, less the wait
// for the refresh, exceeds one refresh. Empty input gives an all-zero summary.
FrameSummary SummariseFrames(const std::vector<FrameTiming>& frames, int refreshHz);
std::string FormatFrameSummary(const FrameSummary& summary);
// True when KELVARIN_STATS is "1".
bool FrameStatsWanted();
