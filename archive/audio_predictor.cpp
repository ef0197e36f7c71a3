#include "archive/audio_predictor.h"

#include <cstdlib>

namespace {
int SignedByte(int x) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(x & 0xFF)); }
}  // namespace

std::uint8_t DecodeAudioByte(AudioChannel& v, int& channelDelta, std::uint32_t s) {
  v.ByteCount += 1;
  v.D4 = v.D3;
  v.D3 = v.D2;
  v.D2 = v.LastDelta - v.D1;
  v.D1 = v.LastDelta;
  int p = 8 * v.LastChar + v.K1 * v.D1 + v.K2 * v.D2 + v.K3 * v.D3 + v.K4 * v.D4 + v.K5 * channelDelta;
  p = (p >> 3) & 0xFF;
  const int c = p - static_cast<int>(s);
  const int i = SignedByte(static_cast<int>(s)) * 8;

  v.Dif[0] += std::abs(i);
  v.Dif[1] += std::abs(i - v.D1);
  v.Dif[2] += std::abs(i + v.D1);
  v.Dif[3] += std::abs(i - v.D2);
  v.Dif[4] += std::abs(i + v.D2);
  v.Dif[5] += std::abs(i - v.D3);
  v.Dif[6] += std::abs(i + v.D3);
  v.Dif[7] += std::abs(i - v.D4);
  v.Dif[8] += std::abs(i + v.D4);
  v.Dif[9] += std::abs(i - channelDelta);
  v.Dif[10] += std::abs(i + channelDelta);

  channelDelta = v.LastDelta = SignedByte(c - v.LastChar);
  v.LastChar = c;

  if ((v.ByteCount & 0x1F) == 0) {
    unsigned minDif = v.Dif[0];
    int best = 0;
    for (int m = 1; m < 11; ++m) {
      if (v.Dif[m] < minDif) {
        minDif = v.Dif[m];
        best = m;
      }
    }
    for (unsigned& d : v.Dif) d = 0;
    int* weights[5] = {&v.K1, &v.K2, &v.K3, &v.K4, &v.K5};
    if (best > 0) {
      int& k = *weights[(best - 1) / 2];
      if (best % 2 == 1) {
        if (k >= -16) k -= 1;
      } else if (k < 16) {
        k += 1;
      }
    }
  }
  return static_cast<std::uint8_t>(c & 0xFF);
}
