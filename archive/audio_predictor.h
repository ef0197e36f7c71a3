// Internal: the multimedia mode's adaptive linear predictor, one per interleaved channel.
#pragma once

#include <cstdint>
#include <cstdlib>

struct AudioChannel {
  int K1, K2, K3, K4, K5;  // weights, kept within -17..16
  int D1, D2, D3, D4;      // last four deltas
  int LastDelta;
  unsigned Dif[11];        // accumulated errors of the eleven candidate weight adjustments
  unsigned ByteCount;
  int LastChar;
};

// Every 32 bytes: moves the weight whose adjustment would have erred least, and starts the
// error sums again.
void AdjustWeights(AudioChannel& v);

// Rebuilds one byte of channel `v` from its prediction error `s` (0..255); `channelDelta` is
// shared by all channels. Inline: the multimedia loop runs it for every byte.
inline std::uint8_t DecodeAudioByte(AudioChannel& v, int& channelDelta, std::uint32_t s) {
  v.ByteCount += 1;
  v.D4 = v.D3;
  v.D3 = v.D2;
  v.D2 = v.LastDelta - v.D1;
  v.D1 = v.LastDelta;
  const int delta = channelDelta;
  const int p = ((8 * v.LastChar + v.K1 * v.D1 + v.K2 * v.D2 + v.K3 * v.D3 + v.K4 * v.D4 + v.K5 * delta) >> 3) & 0xFF;
  const int c = p - static_cast<int>(s);
  const int i = static_cast<std::int8_t>(static_cast<std::uint8_t>(s)) * 8;

  // The eleven candidates side by side, so that the sums take no branches.
  const int candidates[11] = {0, v.D1, -v.D1, v.D2, -v.D2, v.D3, -v.D3, v.D4, -v.D4, delta, -delta};
  for (int k = 0; k < 11; ++k) v.Dif[k] += static_cast<unsigned>(std::abs(i - candidates[k]));

  channelDelta = v.LastDelta = static_cast<std::int8_t>(static_cast<std::uint8_t>(c - v.LastChar));
  v.LastChar = c;
  if ((v.ByteCount & 0x1F) == 0) AdjustWeights(v);
  return static_cast<std::uint8_t>(c & 0xFF);
}
