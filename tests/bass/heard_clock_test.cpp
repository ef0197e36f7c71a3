#include "platform/bass/heard_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kRate = 176400;  // bytes per second
constexpr std::uint64_t kMs = 1000000;   // ns

TEST(HeardClock, SaysNothingHeardBeforeTheFirstHandOver) {
  HeardClock clock(kRate, 4096);
  EXPECT_EQ(clock.Heard(5 * kMs), 0u);
}

TEST(HeardClock, LagsByTheDepthAndAdvancesAtTheByteRate) {
  HeardClock clock(kRate, 4096);
  clock.Handed(8192, 1000 * kMs);
  EXPECT_EQ(clock.Heard(1000 * kMs), 4096u);
  // 10 ms later, 1764 more bytes have been played.
  EXPECT_EQ(clock.Heard(1010 * kMs), 4096u + 1764u);
}

TEST(HeardClock, NeverPassesWhatWasHandedOver) {
  HeardClock clock(kRate, 4096);
  clock.Handed(8192, 0);
  EXPECT_EQ(clock.Heard(10000 * kMs), 8192u);  // the device starved: stays at the end
}

TEST(HeardClock, NeverGoesBackwards) {
  HeardClock clock(kRate, 4096);
  clock.Handed(8192, 0);
  std::uint64_t late = clock.Heard(30 * kMs);  // interpolated beyond the next anchor's base
  clock.Handed(12288, 30 * kMs);                // base 8192 < what was already answered
  EXPECT_GE(clock.Heard(30 * kMs), late);
  EXPECT_EQ(clock.Heard(30 * kMs), late);
}

TEST(HeardClock, AnswersWholeSampleFrames) {
  HeardClock clock(kRate, 0);
  clock.Handed(1 << 20, 0);
  for (std::uint64_t ns : {1u, 7u, 333333u, 1234567u}) EXPECT_EQ(clock.Heard(ns) % 4, 0u) << ns;
}

TEST(HeardClock, ReachesTheEndOnceTheLastBytesWereHandedAndNoMoreCome) {
  // The device keeps asking after the song ended; those calls hand nothing new and must
  // not move the anchor, or the end would never be reached.
  HeardClock clock(kRate, 4096);
  clock.Handed(100000, 0);
  clock.Handed(100000, 20 * kMs);
  clock.Handed(100000, 40 * kMs);
  EXPECT_EQ(clock.Heard(40 * kMs), 100000u);
}

}  // namespace
