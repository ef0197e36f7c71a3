/*
 * Computes coefficients for the state-variable and one-pole filters and runs the state-variable
 * filter one sample at a time.
 */
#include "tools/music/filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvmusic {

void StateVariableFilter::Set(float cutoffHz, float q, double sampleRate) {
  // The clamp keeps tan() finite: near half the sample rate its argument approaches pi/2 and g
  // would blow up.
  const double fc = std::clamp<double>(cutoffHz, 10.0, 0.45 * sampleRate);
  const double g = std::tan(std::numbers::pi * fc / sampleRate);
  const double k = 1.0 / std::max(q, 0.05f);
  const double a1 = 1.0 / (1.0 + g * (g + k));
  a1_ = static_cast<float>(a1);
  a2_ = static_cast<float>(g * a1);
  a3_ = static_cast<float>(g * g * a1);
  k_ = static_cast<float>(k);
}

StateVariableFilter::Outputs StateVariableFilter::Process(float input) {
  const float v3 = input - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  return {v2, v1, input - k_ * v1 - v2};
}

void OnePole::SetCutoff(float cutoffHz, double sampleRate) {
  // Example: a cutoff of rate / 2π gives coef = 1 − e^-1 ≈ 0.63.
  coef_ = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate));
}

}  // namespace kvmusic
