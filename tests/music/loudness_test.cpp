#include "tools/music/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvmusic {
namespace {

constexpr double kRate = 44100.0;

std::vector<float> Sine(double hz, double amplitude, double seconds, double phase = 0.0) {
  std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
  }
  return x;
}

// Reference points of the loudness scale: a 997 Hz sine at full scale in one channel reads
// -3.01 LUFS; the same tone in both channels at -20 dBFS reads -20 LUFS.
TEST(Loudness, CalibratedOnSines) {
  const std::vector<float> silence(static_cast<std::size_t>(5 * kRate), 0.0f);
  const std::vector<float> full = Sine(997.0, 1.0, 5.0);
  EXPECT_NEAR(IntegratedLoudness(full, silence, kRate), -3.01, 0.05);
  const std::vector<float> quiet = Sine(997.0, FromDecibels(-20.0), 5.0);
  EXPECT_NEAR(IntegratedLoudness(quiet, quiet, kRate), -20.0, 0.05);
}

TEST(Loudness, KWeightingFavoursPresenceOverBass) {
  // The head shelf lifts the upper mids; the high pass all but removes the sub range.
  const std::vector<float> low = Sine(30.0, 0.5, 5.0);
  const std::vector<float> mid = Sine(997.0, 0.5, 5.0);
  const std::vector<float> high = Sine(4000.0, 0.5, 5.0);
  const double lowL = IntegratedLoudness(low, low, kRate);
  const double midL = IntegratedLoudness(mid, mid, kRate);
  const double highL = IntegratedLoudness(high, high, kRate);
  EXPECT_LT(lowL, midL - 1.5);
  EXPECT_NEAR(highL - midL, 3.5, 0.6);
}

TEST(Loudness, SilenceIsGatedOut) {
  std::vector<float> tone = Sine(997.0, 0.1, 10.0);
  const double alone = IntegratedLoudness(tone, tone, kRate);
  std::vector<float> withPause = tone;
  withPause.resize(withPause.size() * 2, 0.0f);  // ten seconds of silence after it
  // Ungated, the pause would pull the reading down 3 LU; only the blocks that straddle the
  // end of the tone still count.
  EXPECT_NEAR(IntegratedLoudness(withPause, withPause, kRate), alone, 0.1);
  EXPECT_TRUE(std::isinf(IntegratedLoudness(std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f), kRate)));
  EXPECT_TRUE(std::isinf(IntegratedLoudness(std::vector<float>(10, 0.5f), std::vector<float>(10, 0.5f), kRate)));  // shorter than a block
}

TEST(TruePeak, FindsPeaksBetweenSamples) {
  // A quarter-rate sine sampled 45 degrees off its crests: every sample is at 0.707 of the peak.
  const std::vector<float> x = Sine(kRate / 4.0, 0.5, 0.1, std::numbers::pi / 4.0);
  float samplePeak = 0.0f;
  for (float s : x) samplePeak = std::max(samplePeak, std::fabs(s));
  EXPECT_NEAR(samplePeak, 0.5 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(ToDecibels(TruePeak(x, x)), ToDecibels(0.5), 0.1);
  // And a signal whose peaks are on samples reads as its sample peak.
  const std::vector<float> on = Sine(kRate / 4.0, 0.5, 0.1);
  EXPECT_NEAR(ToDecibels(TruePeak(on, on)), ToDecibels(0.5), 0.1);
}

// The skipping meter must find exactly what interpolating every sample finds.
TEST(TruePeak, SkippingAgreesWithTheFullScan) {
  std::vector<float> left = Sine(11025.0, 0.3, 0.5, 0.7), right = Sine(60.0, 0.2, 0.5);
  for (std::size_t i = 500; i < left.size(); i += 3001) left[i] = (i % 2 ? 0.9f : -0.95f);  // lone spikes ring between samples
  right[12345] = right[12346] = 0.9f;  // a pair: the crest between them rises above both
  float full = 0.0f;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(left.size()); ++i) {
    full = std::max({full, TruePeakAround(left, i), TruePeakAround(right, i)});
  }
  EXPECT_EQ(TruePeak(left, right), full);
  EXPECT_GT(full, 1.0f);
}

}  // namespace
}  // namespace kvmusic
