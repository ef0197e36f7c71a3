/*
 * Writes compressed test streams through StreamBuilder, which turns each symbol into its canonical
 * code plus extra bits and hands them to a BitWriter that packs them most significant bit first.
 * The fixed code lengths become codes once, in the constructor. Match, OldDistance, RepeatLast and
 * ShortMatch share a four-entry ring of recent distances, and AudioByte steps the predictors
 * channel by channel, so calls must come in the order the stream is meant to be read. EncodeLz and
 * EncodeAudio each write one table header and then drive a single builder over a whole input.
 */
#include "tests/archive/stream_builder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Slot k codes lengths LengthBase[k] through LengthBase[k]+2^LengthBits[k]-1, so the 28 slots
// cover 0..255 with no gaps; slot 27 ends at 224+31 = 255.
constexpr std::uint32_t LengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                          24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr std::uint32_t LengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                          2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr std::uint32_t ShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr std::uint32_t ShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Smallest distance-1 that a slot codes. With DistanceBits, the 48 slots cover 0..1048575 with no
// gaps; for example, slot 27 is 3 << 12 = 12288 with 12 extra bits, and slot 33 ends at 131071,
// where slot 34 starts.
std::uint32_t DistanceBase(unsigned slot) {
  // Doubling slots (two per power of two) up to 65536, then steps of 65536.
  if (slot < 4) return slot;
  if (slot < 34) return (2u | (slot & 1)) << (slot / 2 - 1);
  return 131072 + (slot - 34) * 65536;
}
unsigned DistanceBits(unsigned slot) { return slot < 4 ? 0 : slot < 34 ? slot / 2 - 1 : 16; }

std::vector<std::uint8_t> TwoLengths(std::size_t count, std::size_t shortCount, std::uint8_t shortLength) {
  std::vector<std::uint8_t> lengths(count, static_cast<std::uint8_t>(shortLength + 1));
  std::fill(lengths.begin(), lengths.begin() + shortCount, shortLength);
  return lengths;
}

// Picks the highest slot whose base does not exceed `base`. Any base above 255, including one that
// wrapped below zero as an unsigned value, fails the range check and throws. For example, base 13
// stops at slot 10 (base 12) and sends 1 in its one extra bit.
unsigned LengthSlot(std::uint32_t base) {
  unsigned k = 27;
  while (LengthBase[k] > base) --k;
  if (base - LengthBase[k] >= (1u << LengthBits[k])) throw std::logic_error("length out of range");
  return k;
}

}  // namespace

void BitWriter::Put(std::uint32_t value, unsigned bits) {
  for (unsigned i = bits; i-- > 0;) {
    if (used_ == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> used_);
    used_ = (used_ + 1) & 7;
  }
}

Bytes BitWriter::Finish() const { return bytes_; }

// Only the bit writer is reset. previous_, the distance ring, the predictors and the channel
// position carry over, and the next entry starts on a byte boundary.
Bytes StreamBuilder::TakeEntry() {
  Bytes entry = bits_.Finish();
  bits_ = BitWriter();
  return entry;
}

// next[n] is the first code of length n: the codes of length n-1 end at next[n-1]+count[n-1], and
// that value is shifted one bit longer. For example, lengths {1,2,2} give codes 0, 10 and 11.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
  std::uint32_t count[16] = {}, next[16] = {};
  for (std::uint8_t l : lengths) ++count[l];
  count[0] = 0;
  for (int n = 1; n < 16; ++n) next[n] = (next[n - 1] + count[n - 1]) << 1;
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// Each alphabet fills its code space exactly. Main is 214/256 + 84/512 = 1, distance is 16/32 +
// 32/64, repeat is 4/16 + 24/32, and audio is 255/256 + 2/512.
StreamBuilder::StreamBuilder()
    : mainLengths_(TwoLengths(298, 214, 8)),
      distanceLengths_(TwoLengths(48, 16, 5)),
      repeatLengths_(TwoLengths(28, 4, 4)),
      audioLengths_(TwoLengths(257, 255, 8)),
      mainCodes_(CanonicalCodes(mainLengths_)),
      distanceCodes_(CanonicalCodes(distanceLengths_)),
      repeatCodes_(CanonicalCodes(repeatLengths_)),
      audioCodes_(CanonicalCodes(audioLengths_)) {}

StreamBuilder& StreamBuilder::TableHeaderStart(bool audio, bool keepPrevious, unsigned channels) {
  bits_.Put(audio ? 1 : 0, 1);
  bits_.Put(keepPrevious ? 1 : 0, 1);
  if (audio) bits_.Put(channels - 1, 2);
  for (int i = 0; i < 19; ++i) bits_.Put(5, 4);
  return *this;
}

void StreamBuilder::Tables(bool audio, unsigned channels, bool keepPrevious) {
  if (!keepPrevious) std::fill(std::begin(previous_), std::end(previous_), 0);
  TableHeaderStart(audio, keepPrevious, channels);
  std::vector<std::uint8_t> lengths;
  if (audio) {
    for (unsigned c = 0; c < channels; ++c) lengths.insert(lengths.end(), audioLengths_.begin(), audioLengths_.end());
  } else {
    lengths = mainLengths_;
    lengths.insert(lengths.end(), distanceLengths_.begin(), distanceLengths_.end());
    lengths.insert(lengths.end(), repeatLengths_.begin(), repeatLengths_.end());
  }
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    // Each length is sent as its difference to the previous one, modulo 16, so 8 after 9 becomes
    // 15. Without keepPrevious, previous_ is zero and the symbol is the length itself.
    CodeLengthSymbol((lengths[i] - previous_[i]) & 15);
    previous_[i] = lengths[i];
  }
  audio_ = audio;
  if (audio) {
    channels_ = channels;
    if (channel_ >= channels_) channel_ = 0;
  }
}

StreamBuilder& StreamBuilder::LzTables(bool keepPrevious) {
  Tables(false, 1, keepPrevious);
  return *this;
}

StreamBuilder& StreamBuilder::AudioTables(unsigned channels, bool keepPrevious) {
  Tables(true, channels, keepPrevious);
  return *this;
}

void StreamBuilder::Emit(const std::vector<std::uint32_t>& codes, const std::vector<std::uint8_t>& lengths,
                         std::uint32_t symbol) {
  bits_.Put(codes.at(symbol), lengths.at(symbol));
}

StreamBuilder& StreamBuilder::CodeLengthSymbol(std::uint32_t symbol) {
  bits_.Put(symbol, 5);  // all 19 code-length symbols have 5-bit codes equal to their value
  return *this;
}

StreamBuilder& StreamBuilder::MainSymbol(std::uint32_t symbol) {
  Emit(mainCodes_, mainLengths_, symbol);
  return *this;
}

StreamBuilder& StreamBuilder::Bits(std::uint32_t value, unsigned bits) {
  bits_.Put(value, bits);
  return *this;
}

StreamBuilder& StreamBuilder::Literal(std::uint8_t byte) { return MainSymbol(byte); }

StreamBuilder& StreamBuilder::Literals(const Bytes& bytes) {
  for (std::uint8_t b : bytes) Literal(b);
  return *this;
}

StreamBuilder& StreamBuilder::Match(std::uint32_t length, std::uint32_t distance) {
  // From 0x2000 the coded length is one shorter, and from 0x40000 two shorter. For example, length
  // 20 at distance 0x3000 sends base 16, which is slot 12 (main symbol 282), with extra bits 0.
  const std::uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000);
  const unsigned k = LengthSlot(length - 3 - bonus);
  MainSymbol(270 + k);
  bits_.Put(length - 3 - bonus - LengthBase[k], LengthBits[k]);
  unsigned d = 47;
  while (DistanceBase(d) > distance - 1) --d;
  Emit(distanceCodes_, distanceLengths_, d);
  bits_.Put(distance - 1 - DistanceBase(d), DistanceBits(d));
  oldDistances_[oldIndex_++ & 3] = distance;
  return *this;
}

StreamBuilder& StreamBuilder::RepeatLast() {
  oldDistances_[oldIndex_ & 3] = oldDistances_[(oldIndex_ - 1) & 3];
  ++oldIndex_;
  return MainSymbol(256);
}

StreamBuilder& StreamBuilder::OldDistance(unsigned back, std::uint32_t length) {
  const std::uint32_t distance = oldDistances_[(oldIndex_ - back) & 3];
  // Besides the match bonuses, distances from 0x101 save one more. For example, back 1 at distance
  // 300 with length 5 sends base 2, which is repeat slot 2 with no extra bits; the distance is
  // then appended again as the newest entry.
  const std::uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000) + (distance >= 0x101);
  const unsigned r = LengthSlot(length - 2 - bonus);
  MainSymbol(256 + back);
  Emit(repeatCodes_, repeatLengths_, r);
  bits_.Put(length - 2 - bonus - LengthBase[r], LengthBits[r]);
  oldDistances_[oldIndex_++ & 3] = distance;
  return *this;
}

StreamBuilder& StreamBuilder::ShortMatch(std::uint32_t distance) {
  unsigned k = 7;
  while (ShortBase[k] > distance - 1) --k;
  MainSymbol(261 + k);
  bits_.Put(distance - 1 - ShortBase[k], ShortBits[k]);
  oldDistances_[oldIndex_++ & 3] = distance;
  return *this;
}

StreamBuilder& StreamBuilder::NewTables() {
  if (audio_) Emit(audioCodes_, audioLengths_, 256);
  else MainSymbol(269);
  return *this;
}

StreamBuilder& StreamBuilder::AudioByte(std::uint8_t byte) {
  // The prediction does not depend on the error: decode a 0 on a copy to learn it.
  AudioChannel probe = predictors_[channel_];
  int probeDelta = channelDelta_;
  const std::uint8_t predicted = DecodeAudioByte(probe, probeDelta, 0);
  // Chosen so that predicted - s wraps back to the byte. Predicted 130 and byte 128 give s = 2;
  // predicted 128 and byte 130 give 254.
  const std::uint32_t s = (predicted - byte) & 0xFF;
  DecodeAudioByte(predictors_[channel_], channelDelta_, s);
  Emit(audioCodes_, audioLengths_, s);
  if (++channel_ == channels_) channel_ = 0;
  return *this;
}

Bytes EncodeLz(const Bytes& data) {
  StreamBuilder b;
  b.LzTables();
  constexpr std::uint32_t HashSize = 1u << 16;
  constexpr std::uint32_t MaxDistance = 0xFFF00;
  std::vector<std::int64_t> head(HashSize, -1);
  auto hash = [&](std::size_t i) {
    return ((data[i] << 16 | data[i + 1] << 8 | data[i + 2]) * 2654435761u) >> 16 & (HashSize - 1);
  };
  std::size_t i = 0;
  while (i < data.size()) {
    std::uint32_t bestLength = 0, bestDistance = 0;
    if (i + 3 <= data.size()) {
      const std::uint32_t h = hash(i);
      // Only the latest position per hash is kept, and positions inside a match are never
      // inserted. Each position therefore gets at most one candidate, which is confirmed by the
      // byte comparison below, so hash collisions do no harm.
      const std::int64_t candidate = head[h];
      head[h] = static_cast<std::int64_t>(i);
      if (candidate >= 0 && i - candidate <= MaxDistance) {
        const std::uint32_t distance = static_cast<std::uint32_t>(i - candidate);
        const std::uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000);
        const std::size_t limit = std::min<std::size_t>(255 + 3 + bonus, data.size() - i);
        std::uint32_t n = 0;
        while (n < limit && data[candidate + n] == data[i + n]) ++n;
        // A shorter run would make Match's length base wrap below zero and throw, so it is written
        // as literals instead. The limit above, 255+3+bonus, is the longest length Match can code
        // at this distance.
        if (n >= 3 + bonus) {
          bestLength = n;
          bestDistance = distance;
        }
      }
    }
    if (bestLength) {
      b.Match(bestLength, bestDistance);
      i += bestLength;
    } else {
      b.Literal(data[i++]);
    }
  }
  return b.Finish();
}

Bytes EncodeAudio(const Bytes& data, unsigned channels) {
  StreamBuilder b;
  b.AudioTables(channels);
  for (std::uint8_t byte : data) b.AudioByte(byte);
  return b.Finish();
}
