// At most one picture per refresh where the driver does not wait: how long a present waits.
#include "platform/win32/present_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint64_t kMs = 1000000;
using Mode = PresentPacer::Mode;

TEST(PresentPacer, WhereTheDisplayWaitsHoldsPicturesSevenEighthsOfARefreshAfterTheReturn) {
  struct Case {
    int refreshHz;
    std::uint64_t sinceMs;
    std::uint64_t waitNs;
  } cases[] = {
      {60, 0, 14583333},  // 16.67 ms less an eighth
      {60, 1, 13583333},
      {60, 15, 0},  // a frame that took longer waits for nothing more
      {60, 200, 0},
      {0, 1, 13583333},  // unknown rate: 60 Hz
      {144, 2, 6076389 - 2 * kMs},
  };
  for (const auto& c : cases) {
    PresentPacer pacer(c.refreshHz, Mode::DisplayWaits);
    pacer.Presented(497 * kMs, 500 * kMs);  // handed over 3 ms before the return
    EXPECT_EQ(pacer.WaitBefore(500 * kMs + c.sinceMs * kMs), c.waitNs)
        << c.refreshHz << " Hz, " << c.sinceMs << " ms";
  }
}

// A present taking 4 ms of its own after each hand-over, and frames taking `drawMs` to
// draw: the moments pictures are handed over, as the show's loop would produce them.
std::vector<std::uint64_t> HandOvers(Mode mode, const std::vector<std::uint64_t>& drawMs) {
  PresentPacer pacer(60, mode);
  std::vector<std::uint64_t> handed;
  std::uint64_t now = 1000 * kMs;
  for (std::uint64_t draw : drawMs) {
    now += draw * kMs;
    now += pacer.WaitBefore(now);
    handed.push_back(now);
    pacer.Presented(now, now + 4 * kMs);
    now += 4 * kMs;
  }
  return handed;
}

TEST(PresentPacer, WhereNothingWaitsPicturesKeepASteadyBeatOfOneRefresh) {
  constexpr std::uint64_t kPeriod = 16666666;
  // Light frames: one picture every refresh, the present's own 4 ms not added to it.
  std::vector<std::uint64_t> handed = HandOvers(Mode::SteadyBeat, std::vector<std::uint64_t>(8, 5));
  for (std::size_t i = 1; i < handed.size(); ++i)
    EXPECT_EQ(handed[i] - handed[i - 1], kPeriod) << i;
  // Counted from the return, the same frames come 4 ms further apart.
  handed = HandOvers(Mode::DisplayWaits, std::vector<std::uint64_t>(8, 5));
  EXPECT_EQ(handed[2] - handed[1], 14583333 + 4 * kMs);

  // A frame 3 ms late keeps the beat: the next comes 3 ms sooner. One late by more than a
  // beat starts a new beat from its own moment.
  handed = HandOvers(Mode::SteadyBeat, {5, 5, 15, 5, 5, 40, 5, 5});
  EXPECT_EQ(handed[2] - handed[1], 19 * kMs);  // 4 ms present + 15 ms drawing
  EXPECT_EQ(handed[3] - handed[2], 2 * kPeriod - 19 * kMs);
  EXPECT_EQ(handed[5] - handed[4], 44 * kMs);
  EXPECT_EQ(handed[6] - handed[5], kPeriod);
}

TEST(PresentPacer, TheFirstPictureAndAClockBeforeTheLastPresentNeverWaitLong) {
  for (Mode mode : {Mode::DisplayWaits, Mode::SteadyBeat}) {
    PresentPacer pacer(60, mode);
    EXPECT_EQ(pacer.WaitBefore(123 * kMs), 0u);
    pacer.Presented(500 * kMs, 500 * kMs);
    EXPECT_EQ(pacer.WaitBefore(400 * kMs), 16666666u);  // at most one period, not years
  }
}

}  // namespace
