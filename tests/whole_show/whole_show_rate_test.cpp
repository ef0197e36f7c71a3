// The rate of the whole-show run puts frames into every row of the timeline: every scene is
// set up, rendered and updated between frames, and every cut is passed with a frame on both
// sides of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/timeline.h"
#include "tools/capture/virtual_clock.h"

namespace {

// Frames of a run at `fps` whose SongPos falls into each row, up to the show's end.
std::vector<int> FramesPerRow(int fps) {
  FillTimeline();
  std::vector<int> frames(TimelineRows, 0);
  for (std::uint64_t k = 0;; ++k) {
    const std::uint32_t songPos = VirtualStreamBytes(k, fps) / kBytesPerSongPos;
    if (songPos > SongEndMark) break;
    for (int i = 0; i < TimelineRows; ++i)
      if (Timeline[i].start <= songPos && songPos < Timeline[i].end) ++frames[i];
  }
  return frames;
}

TEST(WholeShowRate, EveryRowGetsSeveralFrames) {
  const std::vector<int> frames = FramesPerRow(KELVARIN_WHOLE_SHOW_FPS);
  for (int i = 0; i < TimelineRows; ++i)
    EXPECT_GE(frames[i], 4) << "row " << i << " from SongPos " << Timeline[i].start << " to "
                            << Timeline[i].end;
}

// The measure itself can fail: at a rate far too low a short row is passed without a frame.
TEST(WholeShowRate, ARateTooLowMissesAShortRow) {
  bool missed = false;
  for (int frames : FramesPerRow(1)) missed |= frames < 4;
  EXPECT_TRUE(missed);
}

}  // namespace
