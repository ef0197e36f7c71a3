// Internal: the multimedia mode's adaptive linear predictor, one per interleaved channel.
#pragma once

#include <cstdint>

struct AudioChannel {
  int K1, K2, K3, K4, K5;  // weights, kept within -17..16
  int D1, D2, D3, D4;      // last four deltas
  int LastDelta;
  unsigned Dif[11];        // accumulated errors of the eleven candidate weight adjustments
  unsigned ByteCount;
  int LastChar;
};

// Rebuilds one byte of channel `v` from its prediction error `s` (0..255); `channelDelta` is
// shared by all channels.
std::uint8_t DecodeAudioByte(AudioChannel& v, int& channelDelta, std::uint32_t s);
