// At most one picture per refresh where the driver does not wait: how long a present waits.
#include "platform/win32/present_pacer.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMs = 1000000;

TEST(PresentPacer, HoldsPicturesSevenEighthsOfARefreshApart) {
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
    PresentPacer pacer(c.refreshHz);
    pacer.Presented(500 * kMs);
    EXPECT_EQ(pacer.WaitBefore(500 * kMs + c.sinceMs * kMs), c.waitNs)
        << c.refreshHz << " Hz, " << c.sinceMs << " ms";
  }
}

TEST(PresentPacer, TheFirstPictureAndAClockBeforeTheLastPresentNeverWaitLong) {
  PresentPacer pacer(60);
  EXPECT_EQ(pacer.WaitBefore(123 * kMs), 0u);
  pacer.Presented(500 * kMs);
  EXPECT_EQ(pacer.WaitBefore(400 * kMs), 14583333u);  // at most one gap, not years
}

}  // namespace
