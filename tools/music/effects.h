// Send effects of the mix: a tempo-synced ping-pong delay and a stereo room reverb
// (parallel damped combs into series allpasses). Each reads a send bus and adds its wet
// signal onto an output bus.
#pragma once

#include <cstdint>

#include "tools/music/stereo_buffer.h"

namespace kvmusic {

struct DelaySettings {
  std::int64_t delayFrames;
  float feedback;      // 0..<1
  float dampCutoff;    // Hz, lowpass in the loop so repeats darken
  float wet;
};

void ApplyPingPongDelay(const StereoBuffer& send, StereoBuffer& out, const DelaySettings& settings);

struct ReverbSettings {
  float roomSize;  // 0..1, longer tail when larger
  float damping;   // 0..1, darker tail when larger
  float preDelaySeconds;
  float wet;
};

void ApplyReverb(const StereoBuffer& send, StereoBuffer& out, const ReverbSettings& settings);

}  // namespace kvmusic
