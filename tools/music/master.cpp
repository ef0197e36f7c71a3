#include "tools/music/master.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "tools/music/filter.h"
#include "tools/music/loudness.h"
#include "tools/music/noise.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Sliding minimum over [i, i + window) for every i: the gain a peak that is still ahead needs.
std::vector<float> ForwardMinimum(const std::vector<float>& values, std::size_t window) {
  std::vector<float> out(values.size());
  std::deque<std::size_t> candidates;  // indices with increasing values
  const std::size_t n = values.size();
  for (std::size_t i = n; i-- > 0;) {
    while (!candidates.empty() && values[candidates.back()] >= values[i]) candidates.pop_back();
    candidates.push_back(i);
    while (candidates.front() >= i + window) candidates.pop_front();
    out[i] = values[candidates.front()];
  }
  return out;
}

void RemoveDc(StereoBuffer& buffer) {
  OnePole left, right;
  left.SetCutoff(12.0f, kSampleRate);
  right.SetCutoff(12.0f, kSampleRate);
  for (std::size_t k = 0; k < buffer.left.size(); ++k) {
    buffer.left[k] = left.Highpass(buffer.left[k]);
    buffer.right[k] = right.Highpass(buffer.right[k]);
  }
}

void Scale(StereoBuffer& buffer, float gain) {
  for (float& s : buffer.left) s *= gain;
  for (float& s : buffer.right) s *= gain;
}

}  // namespace

float ApplyLimiter(StereoBuffer& buffer, const LimiterSettings& settings) {
  const std::size_t n = buffer.left.size();
  if (n == 0) return 1.0f;
  // Gain each frame needs on its own, judged on the reconstructed (true) peak; frames whose
  // neighbourhood is too quiet to reach the ceiling skip the interpolation.
  const float bound = TruePeakGainBound();
  std::vector<float> needed(n, 1.0f);
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::int64_t>(k);
    const float reach = std::max(SamplePeakInReach(buffer.left, i), SamplePeakInReach(buffer.right, i));
    if (reach * bound <= settings.ceiling) continue;
    const float peak = std::max(TruePeakAround(buffer.left, i), TruePeakAround(buffer.right, i));
    if (peak > settings.ceiling) needed[k] = settings.ceiling / peak;
  }
  // Instant reduction, exponential recovery.
  const float release = static_cast<float>(std::exp(-1.0 / (settings.releaseSeconds * kSampleRate)));
  float env = 1.0f;
  for (std::size_t k = 0; k < n; ++k) {
    env = std::min(needed[k], 1.0f - (1.0f - env) * release);
    needed[k] = env;
  }
  // Look ahead, then average over the same window: the average of forward minima never
  // exceeds the gain a peak needs, and it turns each step into a smooth ramp.
  const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(settings.lookaheadSeconds * kSampleRate));
  const std::vector<float> ahead = ForwardMinimum(needed, window);
  double sum = 0.0;
  float deepest = 1.0f;
  for (std::size_t k = 0; k < n; ++k) {
    sum += ahead[k];
    if (k >= window) sum -= ahead[k - window];
    // The first frames average over the fewer values there are, which is still safe: each of
    // them already looks ahead past every early peak.
    const std::size_t count = std::min(k + 1, window);
    const auto gain = static_cast<float>(sum / static_cast<double>(count));
    buffer.left[k] *= gain;
    buffer.right[k] *= gain;
    deepest = std::min(deepest, gain);
  }
  return deepest;
}

std::vector<std::int16_t> QuantizeTo16(const StereoBuffer& buffer, std::uint32_t seed) {
  Noise a(seed), b(seed ^ 0xA5A5A5A5u);
  std::vector<std::int16_t> out(buffer.left.size() * 2);
  auto convert = [](float x, float dither) {
    const double scaled = static_cast<double>(x) * 32767.0 + 0.5 * dither;
    return static_cast<std::int16_t>(std::clamp(std::lround(scaled), -32768L, 32767L));
  };
  for (std::size_t k = 0; k < buffer.left.size(); ++k) {
    // Sum of two uniforms: triangular dither of +-1 LSB.
    out[2 * k] = convert(buffer.left[k], a.Next() + a.Next());
    out[2 * k + 1] = convert(buffer.right[k], b.Next() + b.Next());
  }
  return out;
}

std::vector<std::int16_t> Master(StereoBuffer mix, const MasterSettings& settings, MasterReport* report) {
  RemoveDc(mix);
  LimiterSettings limiter = settings.limiter;
  limiter.ceiling = static_cast<float>(FromDecibels(settings.ceilingDbtp));

  // Limiting lowers the loudness a little, so aim again from the limited result; two passes
  // settle within a few hundredths of a LU, as the
  // limiter only touches the peaks.
  double gainDb = settings.targetLufs - IntegratedLoudness(mix.left, mix.right, kSampleRate);
  StereoBuffer out(0);
  float deepest = 1.0f;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0) gainDb += settings.targetLufs - IntegratedLoudness(out.left, out.right, kSampleRate);
    out = mix;
    Scale(out, static_cast<float>(FromDecibels(gainDb)));
    deepest = ApplyLimiter(out, limiter);
  }

  std::vector<std::int16_t> pcm = QuantizeTo16(out, settings.ditherSeed);
  if (report) {
    StereoBuffer final(static_cast<std::int64_t>(pcm.size() / 2));
    float samplePeak = 0.0f;
    for (std::size_t k = 0; k < final.left.size(); ++k) {
      final.left[k] = pcm[2 * k] / 32768.0f;
      final.right[k] = pcm[2 * k + 1] / 32768.0f;
      samplePeak = std::max({samplePeak, std::fabs(final.left[k]), std::fabs(final.right[k])});
    }
    report->integratedLufs = IntegratedLoudness(final.left, final.right, kSampleRate);
    report->truePeakDbtp = ToDecibels(TruePeak(final.left, final.right));
    report->samplePeakDbfs = ToDecibels(samplePeak);
    report->deepestLimiterGain = deepest;
  }
  return pcm;
}

}  // namespace kvmusic
