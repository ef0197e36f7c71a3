#include "tools/music/envelope.h"

#include <algorithm>
#include <cmath>

namespace kvmusic {
namespace {

// The release follows e^(-5t/R), rescaled so that it lands on zero at t = R.
constexpr float kReleaseFloor = 0.006737947f;  // e^-5

float SamplesFor(float seconds, double sampleRate) {
  return std::max(1.0f, static_cast<float>(seconds * sampleRate));
}

}  // namespace

Adsr::Adsr(const AdsrShape& shape, double sampleRate)
    : sustain_(std::clamp(shape.sustain, 0.0f, 1.0f)),
      attackStep_(1.0f / SamplesFor(shape.attack, sampleRate)),
      // ln(50) time constants over the decay time leave 2% of the distance.
      decayCoef_(std::exp(-3.912f / SamplesFor(shape.decay, sampleRate))),
      releaseCoef_(std::exp(-5.0f / SamplesFor(shape.release, sampleRate))),
      releaseSamples_(static_cast<int>(SamplesFor(shape.release, sampleRate))) {}

float Adsr::Next() {
  switch (stage_) {
    case Stage::Attack:
      level_ += attackStep_;
      if (level_ >= 1.0f) {
        level_ = 1.0f;
        stage_ = Stage::Decay;
      }
      break;
    case Stage::Decay:
      level_ = sustain_ + (level_ - sustain_) * decayCoef_;
      if (std::fabs(level_ - sustain_) < 1e-5f) {
        level_ = sustain_;
        stage_ = Stage::Sustain;
      }
      break;
    case Stage::Sustain:
      break;
    case Stage::Release:
      releaseCurve_ *= releaseCoef_;
      // Counted, not compared: rounding in the curve must not add or drop a sample.
      if (++releaseElapsed_ >= releaseSamples_) {
        level_ = 0.0f;
        stage_ = Stage::Done;
      } else {
        level_ = releaseStart_ * std::max(0.0f, releaseCurve_ - kReleaseFloor) / (1.0f - kReleaseFloor);
      }
      break;
    case Stage::Done:
      level_ = 0.0f;
      break;
  }
  return level_;
}

void Adsr::Release() {
  if (stage_ == Stage::Release || stage_ == Stage::Done) return;
  stage_ = Stage::Release;
  releaseStart_ = level_;
  releaseCurve_ = 1.0f;
  releaseElapsed_ = 0;
}

}  // namespace kvmusic
