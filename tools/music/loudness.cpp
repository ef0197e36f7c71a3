/*
 * Measures loudness and true peak of stereo float signals. IntegratedLoudness runs each channel
 * through a shelf then a high-pass biquad, squares the result, averages both channels' energy over
 * 400 ms blocks that start every 100 ms, and keeps only blocks above -70 and then above the gated
 * mean minus 10. The true-peak functions share one four-phase interpolation filter that is built
 * on first use. TruePeak and the limiter test SamplePeakInReach times TruePeakGainBound first, and
 * run the costly TruePeakAround only where it could beat the current peak.
 */
#include "tools/music/loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kvmusic {
namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0, z2 = 0.0;
  // Transposed direct form II with a0 already divided out. Each instance starts with zero state,
  // so every channel needs its own filter.
  double Process(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages (a high shelf modelling the head, then a high pass), derived for
// any sample rate from their analogue parameters.
Biquad HighShelf(double rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  // Prewarping the bilinear transform with tan(pi f0 / rate) keeps the corner at f0 for any sample
  // rate.
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(double rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  // The numerator 1, -2, 1 puts a double zero at DC.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Builds a fresh filter pair on each call, so the left and right channels never share state.
std::vector<double> WeightedSquares(std::span<const float> x, double rate) {
  Biquad shelf = HighShelf(rate), pass = HighPass(rate);
  std::vector<double> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double y = pass.Process(shelf.Process(x[i]));
    out[i] = y * y;
  }
  return out;
}

// Needs a positive argument; log10 of zero gives -infinity.
double BlockLoudness(double meanSquareSum) { return -0.691 + 10.0 * std::log10(meanSquareSum); }

TruePeakFilter DesignTruePeakFilter() {
  // Windowed sinc cut at the original Nyquist, centred on a sample so that the four phases
  // land on the sample itself and a quarter, a half and three quarters of the way back to the
  // previous one; each phase normalised to unity gain at DC.
  constexpr int kTotal = 4 * kTruePeakTaps;
  // kTotal is 48 and kCentre is 24. For phase 0, j = 6 gives x = 0, and every other tap falls on a
  // whole-sample sinc zero, so after normalisation phase 0 is almost exactly the sample itself.
  constexpr int kCentre = kTotal / 2;
  TruePeakFilter phases{};
  for (int phase = 0; phase < 4; ++phase) {
    double sum = 0.0;
    std::array<double, kTruePeakTaps> taps{};
    for (int j = 0; j < kTruePeakTaps; ++j) {
      const int n = j * 4 + phase;
      const double x = (n - kCentre) / 4.0;
      const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      // A Blackman window over the whole 48-point prototype.
      const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kTotal) +
                       0.08 * std::cos(4.0 * std::numbers::pi * n / kTotal);
      taps[static_cast<std::size_t>(j)] = sinc * w;
      sum += sinc * w;
    }
    // Dividing by the tap sum makes each phase pass a constant signal unchanged.
    for (int j = 0; j < kTruePeakTaps; ++j) {
      phases[static_cast<std::size_t>(phase)][static_cast<std::size_t>(j)] =
          static_cast<float>(taps[static_cast<std::size_t>(j)] / sum);
    }
  }
  return phases;
}

}  // namespace

double ToDecibels(double linear) {
  // Zero or negative input gives -infinity instead of a NaN from log10.
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double FromDecibels(double decibels) { return std::pow(10.0, decibels / 20.0); }

double IntegratedLoudness(std::span<const float> left, std::span<const float> right, double sampleRate) {
  const std::size_t frames = std::min(left.size(), right.size());
  // Both values are truncated to whole frames. At 48000 Hz a block is 19200 frames and the hop is
  // 4800.
  const auto block = static_cast<std::size_t>(0.4 * sampleRate);
  const auto hop = static_cast<std::size_t>(0.1 * sampleRate);
  if (frames < block) return -std::numeric_limits<double>::infinity();
  // Only the first `frames` samples of each channel are used, so the tail of a longer channel is
  // ignored.
  const std::vector<double> l = WeightedSquares(left.first(frames), sampleRate);
  const std::vector<double> r = WeightedSquares(right.first(frames), sampleRate);

  // Prefix sums turn every 400 ms block into two lookups.
  std::vector<double> prefix(frames + 1, 0.0);
  for (std::size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + l[i] + r[i];
  std::vector<double> blocks;
  // The last stretch shorter than a block is dropped. For example, 48000 frames at 48 kHz give
  // blocks starting at 0, 4800, … 28800: seven blocks.
  for (std::size_t s = 0; s + block <= frames; s += hop) {
    blocks.push_back((prefix[s + block] - prefix[s]) / static_cast<double>(block));
  }

  auto gatedMean = [&](double threshold) {
    double sum = 0.0;
    std::size_t count = 0;
    for (double z : blocks) {
      // z > 0 keeps exactly silent blocks out, even when the threshold is very low.
      if (z > 0.0 && BlockLoudness(z) > threshold) {
        sum += z;
        ++count;
      }
    }
    return count ? sum / static_cast<double>(count) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0.0) return -std::numeric_limits<double>::infinity();
  // The loudest block is at least as loud as the absolute mean, so it always passes this gate and
  // `relative` stays positive.
  const double relative = gatedMean(BlockLoudness(absolute) - 10.0);
  return BlockLoudness(relative);
}

// A function-local static, so the filter is designed once, and the language makes its
// initialisation thread-safe.
const TruePeakFilter& TruePeakPhases() {
  static const TruePeakFilter phases = DesignTruePeakFilter();
  return phases;
}

float TruePeakAround(std::span<const float> signal, std::int64_t index) {
  const auto& phases = TruePeakPhases();
  const auto size = static_cast<std::int64_t>(signal.size());
  // `index` must lie in [0, size); it is read without a check.
  float peak = std::fabs(signal[static_cast<std::size_t>(index)]);
  // Tap j of every phase weighs the sample kTruePeakTaps/2 - j before `index`.
  for (const auto& taps : phases) {
    double sum = 0.0;
    for (int j = 0; j < kTruePeakTaps; ++j) {
      // Reads samples index-6 through index+5. Positions outside the signal count as zero, so at
      // index 0 the first six taps add nothing.
      const std::int64_t at = index - kTruePeakTaps / 2 + j;
      if (at >= 0 && at < size) sum += static_cast<double>(taps[static_cast<std::size_t>(j)]) * signal[static_cast<std::size_t>(at)];
    }
    peak = std::max(peak, static_cast<float>(std::fabs(sum)));
  }
  return peak;
}

float TruePeakGainBound() {
  static const float bound = [] {
    double largest = 0.0;
    for (const auto& taps : TruePeakPhases()) {
      double sum = 0.0;
      // By the triangle inequality, a phase's output is at most the sum of its absolute taps times
      // the largest sample it reads.
      for (float t : taps) sum += std::fabs(t);
      largest = std::max(largest, sum);
    }
    // A hair of margin for the rounding of the float comparison against a double sum.
    return static_cast<float>(largest * 1.0001);
  }();
  return bound;
}

float SamplePeakInReach(std::span<const float> signal, std::int64_t index) {
  const auto size = static_cast<std::int64_t>(signal.size());
  // [index-6, index+6) is exactly the range that TruePeakAround reads.
  const std::int64_t from = std::max<std::int64_t>(0, index - kTruePeakTaps / 2);
  const std::int64_t to = std::min<std::int64_t>(size, index + kTruePeakTaps / 2);
  float peak = 0.0f;
  for (std::int64_t at = from; at < to; ++at) peak = std::max(peak, std::fabs(signal[static_cast<std::size_t>(at)]));
  return peak;
}

float TruePeak(std::span<const float> left, std::span<const float> right) {
  const float bound = TruePeakGainBound();
  float peak = 0.0f;
  // `peak` carries over from the left channel, so the right channel can skip even more samples.
  // Empty channels give 0.
  for (std::span<const float> channel : {left, right}) {
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(channel.size()); ++i) {
      // Interpolation cannot beat `peak` here, so it is skipped.
      if (SamplePeakInReach(channel, i) * bound <= peak) continue;
      peak = std::max(peak, TruePeakAround(channel, i));
    }
  }
  return peak;
}

}  // namespace kvmusic
