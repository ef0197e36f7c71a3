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
  Lanes4 difMinus;
  Lanes4 difPlus;
  Lanes4 difOther;
  unsigned ByteCount;
  int LastChar;
};
static_assert(offsetof(AudioChannel, D4) == offsetof(AudioChannel, D1) + 12, "D1..D4 side by side");

// The accumulated error of candidate m (0..10): 0 leaves the weights, 2k-1 and 2k lower and
// raise weight k (D1..D4 for k = 1..4, the channel delta for k = 5).
inline unsigned CandidateError(const AudioChannel& v, int m) {
  // The sums are never negative (and far from overflowing: they restart every 32 bytes).
  if (m == 0) return static_cast<unsigned>(v.difOther[0]);
  if (m >= 9) return static_cast<unsigned>(v.difOther[m - 8]);
  return static_cast<unsigned>(m % 2 ? v.difMinus[(m - 1) / 2] : v.difPlus[(m - 1) / 2]);
}

// The change candidate `best` makes to weight w (1..5): 2w-1 lowers it while it is at least
// -16, 2w raises it while it is below 16.
inline int WeightStep(int best, int w, int k) {
  if (best == 2 * w - 1) return k >= -16 ? -1 : 0;
  if (best == 2 * w) return k < 16 ? 1 : 0;
  return 0;
}

// Every 32 bytes: moves the weight whose adjustment would have erred least, and starts the
// error sums again. (Inline and without references into the record, which is often a local
// that the compiler keeps in registers.)
inline void AdjustWeights(AudioChannel& v) {
  int minus[4], plus[4], other[4];
  std::memcpy(minus, &v.difMinus, sizeof minus);
  std::memcpy(plus, &v.difPlus, sizeof plus);
  std::memcpy(other, &v.difOther, sizeof other);
  const int errors[11] = {other[0], minus[0], plus[0], minus[1], plus[1], minus[2],
                          plus[2],  minus[3], plus[3], other[1], other[2]};
  // The first smallest sum wins; 0 is the candidate of no change.
  int best = 0;
  for (int m = 1; m < 11; ++m)
    if (static_cast<unsigned>(errors[m]) < static_cast<unsigned>(errors[best])) best = m;
  v.difMinus = Lanes4{};
  v.difPlus = Lanes4{};
  v.difOther = Lanes4{};
  v.K1 += WeightStep(best, 1, v.K1);
  v.K2 += WeightStep(best, 2, v.K2);
  v.K3 += WeightStep(best, 3, v.K3);
  v.K4 += WeightStep(best, 4, v.K4);
  v.K5 += WeightStep(best, 5, v.K5);
}

inline void AddDistances(Lanes4& sums, Lanes4 d) {
  const Lanes4 sign = d >> 31;
  sums += (d ^ sign) - sign;  // |d|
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
