#include "tools/music/master.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/music/loudness.h"
#include "tools/music/noise.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Hot drums-like material: decaying noise bursts over a loud chord, far above full scale.
StereoBuffer HotMix(std::int64_t frames) {
  StereoBuffer mix(frames);
  Noise noise(1234);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double beat = std::fmod(t, 0.425);
    const double chord = std::sin(2 * std::numbers::pi * 110 * t) + std::sin(2 * std::numbers::pi * 164.8 * t) +
                         0.7 * std::sin(2 * std::numbers::pi * 11025.0 * t + 0.785);
    const float burst = noise.Next() * static_cast<float>(3.0 * std::exp(-beat / 0.03));
    mix.left[static_cast<std::size_t>(i)] = static_cast<float>(chord) + burst;
    mix.right[static_cast<std::size_t>(i)] = static_cast<float>(0.8 * chord) - burst;
  }
  return mix;
}

TEST(Limiter, HoldsTruePeaksUnderTheCeiling) {
  StereoBuffer mix = HotMix(kSampleRate * 3);
  const float ceiling = static_cast<float>(FromDecibels(-1.5));
  const float deepest = ApplyLimiter(mix, {ceiling, 0.0015f, 0.08f});
  EXPECT_LT(deepest, 0.5f);
  EXPECT_LE(TruePeak(mix.left, mix.right), ceiling * 1.01f);  // 0.09 dB of reconstruction slack
}

TEST(Limiter, LeavesQuietMaterialAlone) {
  StereoBuffer mix = HotMix(kSampleRate);
  for (float& s : mix.left) s *= 0.1f;
  for (float& s : mix.right) s *= 0.1f;
  const StereoBuffer before = mix;
  EXPECT_EQ(ApplyLimiter(mix, {1.0f, 0.0015f, 0.08f}), 1.0f);
  EXPECT_EQ(mix.left, before.left);
  EXPECT_EQ(mix.right, before.right);
}

TEST(Limiter, GainMovesSmoothly) {
  // A lone spike in silence-level tone: the gain ramps down over the look-ahead instead of
  // stepping, so the tone around the spike is not clicked.
  StereoBuffer mix(kSampleRate);
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    mix.left[i] = mix.right[i] = 0.5f;
  }
  mix.left[20000] = 4.0f;
  StereoBuffer limited = mix;
  ApplyLimiter(limited, {1.0f, 0.0015f, 0.08f});
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < limited.right.size(); ++i) {
    largestStep = std::max(largestStep, std::fabs(limited.right[i] - limited.right[i - 1]));
  }
  EXPECT_LT(limited.left[20000], 1.0f + 1e-6f);
  // Gain falls from 1 to 1/4 (less reconstruction headroom) over 66 samples: 0.5 * 0.75 / 66 per sample.
  EXPECT_LT(largestStep, 0.0075f);
}

TEST(Quantize, ClampsInsteadOfWrapping) {
  StereoBuffer x(4);
  x.left = {1.5f, -1.5f, 0.5f, 0.0f};
  x.right = {0.0f, 1.0f, -1.0f, -0.5f};
  const std::vector<std::int16_t> pcm = QuantizeTo16(x, 7);
  EXPECT_EQ(pcm[0], 32767);
  EXPECT_EQ(pcm[2], -32768);
  EXPECT_NEAR(pcm[4], 16384, 1);
  EXPECT_NEAR(pcm[3], 32767, 1);
  EXPECT_NEAR(pcm[5], -32767, 1);
  EXPECT_EQ(QuantizeTo16(x, 7), pcm);  // the dither is seeded: the same every time
}

TEST(Master, ReachesTargetLoudnessBelowCeiling) {
  MasterReport report{};
  const std::vector<std::int16_t> pcm = Master(HotMix(kSampleRate * 6), MasterSettings{}, &report);
  ASSERT_EQ(pcm.size(), static_cast<std::size_t>(kSampleRate * 6 * 2));
  EXPECT_NEAR(report.integratedLufs, -14.0, 0.1);
  EXPECT_LT(report.truePeakDbtp, -1.0);
}

}  // namespace
}  // namespace kvmusic
