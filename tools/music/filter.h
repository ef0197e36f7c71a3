// Filters of the instruments and the mix: a trapezoidal state-variable filter (stable under
// fast cutoff sweeps) and a one-pole smoother.
#pragma once

namespace kvmusic {

class StateVariableFilter {
 public:
  struct Outputs {
    float low;
    float band;
    float high;
  };

  // Cutoff is clamped into the audible band below Nyquist; q > 0 (0.707 is flat).
  void Set(float cutoffHz, float q, double sampleRate);
  Outputs Process(float input);

 private:
  float a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f, k_ = 1.414f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

class OnePole {
 public:
  void SetCutoff(float cutoffHz, double sampleRate);
  float Lowpass(float input) {
    state_ += coef_ * (input - state_);
    return state_;
  }
  float Highpass(float input) { return input - Lowpass(input); }

 private:
  float coef_ = 1.0f;
  float state_ = 0.0f;
};

}  // namespace kvmusic
