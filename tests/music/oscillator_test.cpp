#include "tools/music/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvmusic {
namespace {

constexpr int kRate = 44100;

std::vector<float> Render(Wave wave, double hz, int samples) {
  Oscillator osc;
  osc.SetFrequency(hz, kRate);
  std::vector<float> out(static_cast<std::size_t>(samples));
  for (float& s : out) s = osc.Next(wave);
  return out;
}

int RisingZeroCrossings(const std::vector<float>& x) {
  int count = 0;
  for (std::size_t i = 1; i < x.size(); ++i) count += (x[i - 1] < 0.0f && x[i] >= 0.0f);
  return count;
}

// Energy of the signal at one frequency (a single DFT bin), for a window of whole cycles.
double BinEnergy(const std::vector<float>& x, double hz) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double angle = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += x[i] * std::cos(angle);
    im -= x[i] * std::sin(angle);
  }
  return 2.0 * (re * re + im * im) / static_cast<double>(x.size());
}

// Share of the energy that is not at a harmonic of `hz`: what aliasing folded back.
double AliasShare(const std::vector<float>& x, double hz) {
  double total = 0.0;
  for (float s : x) total += static_cast<double>(s) * s;
  double harmonics = 0.0;
  for (double h = hz; h < kRate / 2.0; h += hz) harmonics += BinEnergy(x, h);
  return (total - harmonics) / total;
}

TEST(Oscillator, PitchFromZeroCrossings) {
  // One second of each wave has one rising zero crossing per cycle.
  for (Wave wave : {Wave::Sine, Wave::Saw, Wave::Square}) {
    for (double hz : {55.0, 440.0, 3520.0}) {
      const std::vector<float> x = Render(wave, hz, kRate);
      EXPECT_NEAR(RisingZeroCrossings(x), hz, 1.0) << "wave " << static_cast<int>(wave) << " at " << hz;
    }
  }
}

TEST(Oscillator, MidiNotesAreEqualTempered) {
  EXPECT_DOUBLE_EQ(MidiToHz(69), 440.0);
  EXPECT_NEAR(MidiToHz(57), 220.0, 1e-9);
  EXPECT_NEAR(MidiToHz(60), 261.6255653, 1e-6);
}

TEST(Oscillator, BrightWavesAreBandLimited) {
  // 5 kHz: only four harmonics fit below Nyquist, so a naive saw folds most of its upper
  // harmonics back as inharmonic tones.
  const double hz = 5000.0;
  std::vector<float> naive(kRate);
  double phase = 0.0;
  for (float& s : naive) {
    s = static_cast<float>(2.0 * phase - 1.0);
    phase += hz / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
  const double naiveShare = AliasShare(naive, hz);
  for (Wave wave : {Wave::Saw, Wave::Square}) {
    const double share = AliasShare(Render(wave, hz, kRate), hz);
    EXPECT_LT(share, naiveShare / 10.0) << "wave " << static_cast<int>(wave);
    EXPECT_LT(share, 0.01) << "wave " << static_cast<int>(wave);  // aliases below -20 dB
  }
}

TEST(Oscillator, OutputStaysBounded) {
  // The correction must not overshoot wildly even at the clamp near Nyquist.
  for (Wave wave : {Wave::Saw, Wave::Square}) {
    for (double hz : {20.0, 15000.0, 30000.0}) {
      for (float s : Render(wave, hz, 4096)) ASSERT_LE(std::fabs(s), 1.3f) << hz;
    }
  }
}

}  // namespace
}  // namespace kvmusic
