// Internal: the multimedia mode's adaptive linear predictor, one per interleaved channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Four ints side by side (a vector of the compiler's; plain SSE2 on x86-64).
typedef int Lanes4 __attribute__((vector_size(16)));

struct AudioChannel {
  int K1, K2, K3, K4, K5;  // weights, kept within -17..16
  int D1, D2, D3, D4;      // last four deltas
  int LastDelta;
  // The accumulated errors of the eleven candidate weight adjustments (see CandidateError),
  // grouped so that they are summed four at a time: difMinus[k] sums |I - D(k+1)|,
  // difPlus[k] sums |I + D(k+1)|, difOther sums |I|, |I - delta|, |I + delta| and a spare 0.
  unsigned difMinus[4];
  unsigned difPlus[4];
  unsigned difOther[4];
  unsigned ByteCount;
  int LastChar;
};
static_assert(offsetof(AudioChannel, D4) == offsetof(AudioChannel, D1) + 12, "D1..D4 side by side");

// The accumulated error of candidate m (0..10): 0 leaves the weights, 2k-1 and 2k lower and
// raise weight k (D1..D4 for k = 1..4, the channel delta for k = 5).
inline unsigned CandidateError(const AudioChannel& v, int m) {
  if (m == 0) return v.difOther[0];
  if (m >= 9) return v.difOther[m - 8];
  return m % 2 ? v.difMinus[(m - 1) / 2] : v.difPlus[(m - 1) / 2];
}

// Every 32 bytes: moves the weight whose adjustment would have erred least, and starts the
// error sums again. (Inline, as the record is often a local the compiler keeps in registers.)
inline void AdjustWeights(AudioChannel& v) {
  // The first smallest sum wins; 0 is the candidate of no change.
  unsigned minDif = CandidateError(v, 0);
  int best = 0;
  for (int m = 1; m < 11; ++m) {
    const unsigned dif = CandidateError(v, m);
    if (dif < minDif) {
      minDif = dif;
      best = m;
    }
  }
  std::memset(v.difMinus, 0, sizeof v.difMinus);
  std::memset(v.difPlus, 0, sizeof v.difPlus);
  std::memset(v.difOther, 0, sizeof v.difOther);
  int& k = best <= 2 ? v.K1 : best <= 4 ? v.K2 : best <= 6 ? v.K3 : best <= 8 ? v.K4 : v.K5;
  if (best == 0) return;
  if (best % 2 == 1) {
    if (k >= -16) k -= 1;
  } else if (k < 16) {
    k += 1;
  }
}

inline void AddDistances(unsigned* sums, Lanes4 d) {
  const Lanes4 sign = d >> 31;
  d = (d ^ sign) - sign;  // |d|
  Lanes4 s;
  std::memcpy(&s, sums, sizeof s);
  s += d;  // non-negative terms: the same bits as unsigned additions
  std::memcpy(sums, &s, sizeof s);
}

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

  // The eleven error sums without branches, four at a time; the spare lane adds |I - I|.
  const Lanes4 iv = {i, i, i, i};
  Lanes4 deltas;
  std::memcpy(&deltas, &v.D1, sizeof deltas);
  AddDistances(v.difMinus, iv - deltas);
  AddDistances(v.difPlus, iv + deltas);
  AddDistances(v.difOther, iv - Lanes4{0, delta, -delta, i});

  channelDelta = v.LastDelta = static_cast<std::int8_t>(static_cast<std::uint8_t>(c - v.LastChar));
  v.LastChar = c;
  if ((v.ByteCount & 0x1F) == 0) AdjustWeights(v);
  return static_cast<std::uint8_t>(c & 0xFF);
}
