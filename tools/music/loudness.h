// Loudness and peak measurement of the master: integrated loudness with K-weighting and
// gating as broadcast loudness meters define it (LUFS), and true peak from a 4x oversampled
// reconstruction (dBTP), which catches the peaks that fall between samples.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kvmusic {

// Integrated loudness of a stereo signal at `sampleRate`, in LUFS. Returns -infinity when no
// 400 ms block passes the absolute gate (silence, or less than one block of signal).
double IntegratedLoudness(std::span<const float> left, std::span<const float> right, double sampleRate);

// The 4x interpolation filter of the true-peak meter: 4 phases of kTruePeakTaps taps each.
inline constexpr int kTruePeakTaps = 12;
using TruePeakFilter = std::array<std::array<float, kTruePeakTaps>, 4>;
const TruePeakFilter& TruePeakPhases();

// The largest magnitude of the signal reconstructed at 4x around sample `index`: the sample
// itself and the points a quarter, a half and three quarters of the way back to the sample before.
float TruePeakAround(std::span<const float> signal, std::int64_t index);

// No reconstructed point can exceed the largest sample within reach of the filter times this.
float TruePeakGainBound();

// Largest magnitude among the samples the filter reads for `index`.
float SamplePeakInReach(std::span<const float> signal, std::int64_t index);

// Maximum true peak of both channels, linear (1.0 = full scale). Skips the interpolation
// wherever the bound above shows it cannot beat the peak found so far.
float TruePeak(std::span<const float> left, std::span<const float> right);

double ToDecibels(double linear);
double FromDecibels(double decibels);

}  // namespace kvmusic
