#include "tools/music/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvmusic {
namespace {

constexpr double kRate = 1000.0;  // one sample per millisecond keeps the arithmetic readable

std::vector<float> Collect(Adsr& env, int samples) {
  std::vector<float> out;
  for (int i = 0; i < samples; ++i) out.push_back(env.Next());
  return out;
}

TEST(Envelope, FollowsItsShape) {
  Adsr env({0.010f, 0.100f, 0.5f, 0.050f}, kRate);
  const std::vector<float> attack = Collect(env, 10);
  for (std::size_t i = 1; i < attack.size(); ++i) EXPECT_GT(attack[i], attack[i - 1]) << i;
  EXPECT_FLOAT_EQ(attack.back(), 1.0f);  // peak reached after exactly the attack time

  const std::vector<float> decay = Collect(env, 100);
  for (std::size_t i = 1; i < decay.size(); ++i) EXPECT_LE(decay[i], decay[i - 1]) << i;
  EXPECT_NEAR(decay.back(), 0.5f, 0.5f * 0.02f + 1e-3f);  // within 2% of the way after the decay time

  const std::vector<float> held = Collect(env, 400);
  EXPECT_NEAR(held.back(), 0.5f, 1e-4f);
  EXPECT_EQ(env.CurrentStage(), Adsr::Stage::Sustain);

  env.Release();
  const std::vector<float> release = Collect(env, 50);
  for (std::size_t i = 1; i < release.size(); ++i) EXPECT_LE(release[i], release[i - 1]) << i;
  EXPECT_EQ(release.back(), 0.0f);  // silent after exactly the release time
  EXPECT_TRUE(env.Done());
  EXPECT_GT(release[release.size() - 2], 0.0f);
}

// A release that starts anywhere must glide from the current level: a jump is a click.
TEST(Envelope, ReleaseNeverJumps) {
  const AdsrShape shape{0.020f, 0.050f, 0.6f, 0.030f};
  for (int releaseAt : {1, 7, 19, 35, 300}) {
    Adsr env(shape, kRate);
    float previous = 0.0f;
    float largestStep = 0.0f;
    for (int i = 0; i < 400 && !env.Done(); ++i) {
      if (i == releaseAt) env.Release();
      const float level = env.Next();
      largestStep = std::max(largestStep, std::fabs(level - previous));
      previous = level;
    }
    EXPECT_TRUE(env.Done()) << "release at " << releaseAt;
    // The steepest legal slope is the attack ramp (1/20 per sample) or the start of the
    // release curve (5/30 of the level per sample).
    EXPECT_LE(largestStep, 0.17f) << "release at " << releaseAt;
  }
}

TEST(Envelope, ZeroTimesStillRamp) {
  Adsr env({0.0f, 0.0f, 0.0f, 0.0f}, kRate);
  EXPECT_FLOAT_EQ(env.Next(), 1.0f);  // one-sample attack: the shortest ramp, not NaN
  env.Release();
  for (int i = 0; i < 3 && !env.Done(); ++i) EXPECT_TRUE(std::isfinite(env.Next()));
  EXPECT_TRUE(env.Done());
}

}  // namespace
}  // namespace kvmusic
