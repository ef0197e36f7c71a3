#include "tools/music/oscillator.h"

#include <cmath>
#include <numbers>

namespace kvmusic {
namespace {

// The residual that turns a naive unit step at phase 0 into a band-limited one, for a wave
// advancing `dt` per sample: a two-sample polynomial around the discontinuity.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void Oscillator::SetFrequency(double hz, double sampleRate) {
  // Above Nyquist/2 a PolyBLEP wave is mostly residual; clamp well inside the band.
  increment_ = std::fmin(std::fabs(hz) / sampleRate, 0.45);
}

float Oscillator::Next(Wave wave) {
  const double t = phase_;
  const double dt = increment_;
  double out = 0.0;
  switch (wave) {
    case Wave::Sine:
      out = std::sin(2.0 * std::numbers::pi * t);
      break;
    case Wave::Saw:
      out = 2.0 * t - 1.0 - PolyBlep(t, dt);
      break;
    case Wave::Square: {
      double half = t + 0.5;
      if (half >= 1.0) half -= 1.0;
      out = (t < 0.5 ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(half, dt);
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(out);
}

}  // namespace kvmusic
