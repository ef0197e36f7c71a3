#include "tools/music/effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/music/timing.h"

namespace kvmusic {
namespace {

std::int64_t LoudestFrame(const std::vector<float>& x, std::int64_t from, std::int64_t to) {
  std::int64_t best = from;
  for (std::int64_t i = from; i < to; ++i) {
    if (std::fabs(x[static_cast<std::size_t>(i)]) > std::fabs(x[static_cast<std::size_t>(best)])) best = i;
  }
  return best;
}

double Rms(const std::vector<float>& x, std::int64_t from, std::int64_t to) {
  double sum = 0.0;
  for (std::int64_t i = from; i < to; ++i) sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Delay, EchoesCrossSidesAndFade) {
  const std::int64_t delay = 1000;
  StereoBuffer send(5000), out(5000);
  send.left[0] = send.right[0] = 1.0f;
  ApplyPingPongDelay(send, out, {delay, 0.5f, 15000.0f, 1.0f});
  // First repeat on the left one delay later, the next on the right, each one quieter.
  const std::int64_t first = LoudestFrame(out.left, 0, 1500);
  const std::int64_t second = LoudestFrame(out.right, 1500, 2500);
  EXPECT_NEAR(first, delay, 3);
  EXPECT_NEAR(second, 2 * delay, 6);
  EXPECT_LT(std::fabs(out.right[static_cast<std::size_t>(second)]), std::fabs(out.left[static_cast<std::size_t>(first)]));
  EXPECT_LT(Rms(out.right, 0, 900), 1e-6);  // nothing before the first repeat
}

TEST(Reverb, TailIsWideAndDiesAway) {
  const std::int64_t frames = kSampleRate * 6;
  StereoBuffer send(frames), out(frames);
  for (int i = 0; i < 64; ++i) send.left[static_cast<std::size_t>(i)] = send.right[static_cast<std::size_t>(i)] = 1.0f;
  ApplyReverb(send, out, {0.86f, 0.45f, 0.025f, 1.0f});
  const double early = Rms(out.left, 0, kSampleRate / 2);
  const double late = Rms(out.left, kSampleRate * 5, frames);
  EXPECT_GT(early, 1e-4);
  EXPECT_LT(late, early * 1e-3);  // at least 60 dB down after five seconds
  for (float s : out.left) ASSERT_TRUE(std::isfinite(s));
  EXPECT_NE(out.left, out.right);  // the two sides are decorrelated
  EXPECT_LT(Rms(out.left, 0, kSampleRate / 100), 1e-9);  // the pre-delay keeps the first 10 ms dry
}

}  // namespace
}  // namespace kvmusic
