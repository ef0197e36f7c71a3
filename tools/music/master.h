// The master bus: brings the mix to the target loudness, holds true peaks under the ceiling
// with a look-ahead limiter, and quantises to dithered 16-bit PCM.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/music/stereo_buffer.h"

namespace kvmusic {

struct LimiterSettings {
  float ceiling;            // linear true-peak ceiling
  float lookaheadSeconds;   // gain falls over this time before a peak, so no attack click
  float releaseSeconds;
};

// Scales `buffer` in place so that no true peak exceeds the ceiling; returns the smallest
// gain applied (1 when nothing was reduced).
float ApplyLimiter(StereoBuffer& buffer, const LimiterSettings& settings);

struct MasterSettings {
  double targetLufs = -14.0;
  double ceilingDbtp = -2.2;  // MP3 encoding adds up to ~0.7 dB of peak; the file must stay under -1 dBTP
  LimiterSettings limiter{0.0f, 0.0015f, 0.08f};  // ceiling is taken from ceilingDbtp
  std::uint32_t ditherSeed = 0x0D17E2u;
};

struct MasterReport {
  double integratedLufs;
  double truePeakDbtp;  // of the final 16-bit signal
  double samplePeakDbfs;
  float deepestLimiterGain;
};

// Returns interleaved 16-bit stereo (left, right, left, ...).
std::vector<std::int16_t> Master(StereoBuffer mix, const MasterSettings& settings, MasterReport* report);

// Converts to 16-bit with triangular dither from a fixed seed, clamping at full scale.
std::vector<std::int16_t> QuantizeTo16(const StereoBuffer& buffer, std::uint32_t seed);

}  // namespace kvmusic
