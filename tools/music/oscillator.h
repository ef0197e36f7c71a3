// Band-limited oscillators. Saw and square use PolyBLEP corrections at their discontinuities,
// which keeps aliasing of bright waves well below the nearby harmonics up to the top octaves.
#pragma once

namespace kvmusic {

enum class Wave { Sine, Saw, Square };

class Oscillator {
 public:
  void SetFrequency(double hz, double sampleRate);
  void SetPhase(double phase) { phase_ = phase - static_cast<long long>(phase); }

  // Returns the wave at the current phase, then advances by one sample.
  float Next(Wave wave);

 private:
  double phase_ = 0.0;      // in [0, 1)
  double increment_ = 0.0;  // cycles per sample
};

double MidiToHz(double note);

}  // namespace kvmusic
