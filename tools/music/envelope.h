// Attack-decay-sustain-release envelope that never jumps: the attack is a straight ramp, the
// decay an exponential glide to the sustain level, and the release starts from wherever the
// level is (even mid-attack) and reaches exactly zero after the release time.
#pragma once

namespace kvmusic {

struct AdsrShape {
  float attack;   // seconds
  float decay;    // seconds to come within 2% of the sustain level
  float sustain;  // level in [0, 1]
  float release;  // seconds from the release call to silence
};

class Adsr {
 public:
  enum class Stage { Attack, Decay, Sustain, Release, Done };

  Adsr(const AdsrShape& shape, double sampleRate);

  float Next();
  void Release();
  Stage CurrentStage() const { return stage_; }
  bool Done() const { return stage_ == Stage::Done; }

 private:
  Stage stage_ = Stage::Attack;
  float level_ = 0.0f;
  float sustain_;
  float attackStep_;
  float decayCoef_;
  float releaseStart_ = 0.0f;
  float releaseCurve_ = 1.0f;  // e^(-5 t / release)
  float releaseCoef_;
  int releaseSamples_;
  int releaseElapsed_ = 0;
};

}  // namespace kvmusic
