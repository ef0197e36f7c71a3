// The choice between LZ and multimedia coding for one entry, made on a sample of it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "archive/write_audio.h"
#include "archive/write_format.h"
#include "archive/write_lz.h"
#include "archive/writer.h"

namespace {

// Both estimates look only at the first 128 KiB of the entry.
constexpr std::size_t kSampleSize = 1u << 17;
// Too short for the multimedia tables (four of 257 lengths) to pay.
constexpr std::size_t kSmallestAudioEntry = 2048;
// Multimedia must win clearly; the estimates are rough.
constexpr double kAudioMargin = 0.97;

// Sums -f·log2(f/total) over the used symbols, the least number of bits an ideal code could spend.
// Two symbols seen once each give 2 bits; all-zero counts give 0.
double EntropyBits(const std::vector<std::uint32_t>& freq) {
  double total = 0, bits = 0;
  for (std::uint32_t f : freq) total += f;
  for (std::uint32_t f : freq)
    if (f) bits -= f * std::log2(f / total);
  return bits;
}

// Parses with a fresh finder and flat prices, then adds the entropy of each alphabet to the raw
// extra bits. Table headers are not counted.
double EstimateLzBits(const std::uint8_t* data, std::size_t size, int level) {
  using namespace rarw;
  MatchFinder finder(data, static_cast<std::uint32_t>(size));
  OldDistanceState state;
  std::vector<CodedToken> tokens;
  finder.Parse(0, 0, static_cast<std::uint32_t>(size), LevelSettings(level), state, tokens);
  std::vector<std::uint32_t> mainFreq(kMainSymbols), distFreq(kDistanceSymbols),
      repFreq(kRepeatLengthSymbols);
  double extra = 0;
  for (const CodedToken& t : tokens) {
    ++mainFreq[t.symbol];
    if (t.symbol >= kFirstLengthSlot) ++distFreq[t.second];
    else if (t.symbol >= kFirstOldDistance && t.symbol < kFirstShortMatch) ++repFreq[t.second];
    extra += t.extraBits1 + t.extraBits2;
  }
  return EntropyBits(mainFreq) + EntropyBits(distFreq) + EntropyBits(repFreq) + extra;
}

}  // namespace

// Returns 0 for LZ or the channel count 1..4. Always takes the best channel count without
// comparing against LZ. Automatic needs at least 2048 bytes and an audio estimate below 97% of the
// LZ one; for example, 96,000 audio bits against 100,000 LZ bits picks audio.
int ChooseAudioChannels(const std::uint8_t* data, std::size_t size, MultimediaChoice choice,
                        int level) {
  if (choice == MultimediaChoice::Never || size == 0) return 0;
  if (choice == MultimediaChoice::Automatic && size < kSmallestAudioEntry) return 0;
  const std::size_t sample = std::min(size, kSampleSize);
  // Because the comparison is strict, a tie keeps the smaller channel count.
  int bestChannels = 1;
  double bestBits = rarw::EstimateAudioBits(data, sample, 1);
  for (int channels = 2; channels <= 4; ++channels) {
    const double bits = rarw::EstimateAudioBits(data, sample, channels);
    if (bits < bestBits) {
      bestBits = bits;
      bestChannels = channels;
    }
  }
  if (choice == MultimediaChoice::Always) return bestChannels;
  return bestBits < kAudioMargin * EstimateLzBits(data, sample, level) ? bestChannels : 0;
}
