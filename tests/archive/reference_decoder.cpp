/*
 * Decodes an LZ stream with Huffman codes, which can switch to a multimedia mode of per-channel
 * predicted bytes, into a circular window whose positions wrap through Mask. Decode resets the
 * carried state unless the entry is solid and loads the first buffer with FillFirst. A non-solid
 * entry then reads a code-length header through ReadTables, and the loop calls Step until
 * bytesToProduce_ drops below zero. Fill refills the byte buffer near its end, and Flush copies
 * window bytes to out_ before they can be overwritten. Everything in s_ (window, distances,
 * previous lengths, channel predictors) survives between calls, so a solid entry continues from
 * where the previous call left off.
 */
#include "tests/archive/reference_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Match-length slots: slot k covers LengthBase[k] plus LengthBits[k] extra bits, before the
// decoder adds 3 for new matches or 2 for old distances. For example, slot 9 with extra bit 1
// gives 10 + 1 + 3 = 14.
constexpr std::uint32_t LengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                          24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr std::uint32_t LengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                          2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Distance slots give DistanceBase[d] + 1 + extra bits. For example, slot 25 with extra value 2047
// gives 6144 + 1 + 2047 = 8192 (0x2000). The last twelve slots each take 16 extra bits and step by
// 65536.
constexpr std::uint32_t DistanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr std::uint32_t DistanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                            5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
                                            11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16,
                                            16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
// Slots for symbols 261..268, which are always length 2. For example, symbol 262 (slot 1) reads 2
// bits for distances 5..8.
constexpr std::uint32_t ShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr std::uint32_t ShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
constexpr std::uint32_t Mask = 0xFFFFF;

// Builds a canonical table from the low 4 bits of each length, where 0 means unused. limit[len] is
// the left-aligned 16-bit bound just past the codes of that length. position[len] is where that
// length's symbols start in symbols[], which lists used symbols by length and then by number.
void Build(const std::uint8_t* lengths, ReferenceTable& t, std::uint32_t count) {
  std::uint32_t lengthCount[16] = {};
  for (std::uint32_t i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
  lengthCount[0] = 0;
  t.limit[0] = 0;
  t.position[0] = 0;
  std::uint32_t n = 0;
  for (int len = 1; len < 16; ++len) {
    // n is the first code of the next length, counted in that length's bits. For lengths {1,2,2}:
    // length 1 gives n = 2 and limit 0x8000; length 2 gives n = 8 and limit 0x10000, capped to
    // 0xFFFF.
    n = 2 * (n + lengthCount[len]);
    t.limit[len] = std::min<std::uint32_t>(n << (15 - len), 0xFFFF);
    t.position[len] = t.position[len - 1] + lengthCount[len - 1];
  }
  std::memset(t.symbols, 0, sizeof t.symbols);
  std::uint32_t next[16];
  std::memcpy(next, t.position, sizeof next);
  for (std::uint32_t symbol = 0; symbol < count; ++symbol)
    if (lengths[symbol] & 15) t.symbols[next[lengths[symbol] & 15]++] = symbol;
  t.symbolCount = count;
}

// Reads the low byte as signed, so 0xF0 becomes -16.
int SignedByte(int x) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(x & 0xFF)); }

}  // namespace

// Turns symbol s into a byte for one channel. The prediction weighs the last byte by 8 and adds
// the weighted last four deltas plus the delta shared from the previously decoded channel; the
// result is the prediction minus s. Each Dif sum tracks what the residual would cost with one
// weight nudged. Every 32 bytes, the weight paired with the smallest sum moves one step, staying
// within -17..16, and all sums restart.
std::uint8_t ReferenceAudioByte(ReferenceChannel& v, int& channelDelta, std::uint32_t s) {
  v.ByteCount += 1;
  v.D4 = v.D3;
  v.D3 = v.D2;
  // D2 becomes the change between the last two deltas; D3 and D4 keep older values of D2.
  v.D2 = v.LastDelta - v.D1;
  v.D1 = v.LastDelta;
  int p = 8 * v.LastChar + v.K1 * v.D1 + v.K2 * v.D2 + v.K3 * v.D3 + v.K4 * v.D4 + v.K5 * channelDelta;
  // Removes the scale of 8 and keeps one byte, so p = 2050 gives 256 & 0xFF = 0.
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
  // c can fall outside 0..255; only the returned byte is masked. The same signed delta is stored
  // as this channel's last delta and handed to the next channel.
  channelDelta = v.LastDelta = SignedByte(c - v.LastChar);
  v.LastChar = c;
  // With strict comparison the lowest index wins ties, and a win by Dif[0] leaves every weight
  // unchanged.
  if ((v.ByteCount & 0x1F) == 0) {
    unsigned minDif = v.Dif[0];
    int m = 0;
    for (int k = 1; k < 11; ++k)
      if (v.Dif[k] < minDif) {
        minDif = v.Dif[k];
        m = k;
      }
    for (unsigned& d : v.Dif) d = 0;
    switch (m) {
      case 1: if (v.K1 >= -16) v.K1 -= 1; break;
      case 2: if (v.K1 < 16) v.K1 += 1; break;
      case 3: if (v.K2 >= -16) v.K2 -= 1; break;
      case 4: if (v.K2 < 16) v.K2 += 1; break;
      case 5: if (v.K3 >= -16) v.K3 -= 1; break;
      case 6: if (v.K3 < 16) v.K3 += 1; break;
      case 7: if (v.K4 >= -16) v.K4 -= 1; break;
      case 8: if (v.K4 < 16) v.K4 += 1; break;
      case 9: if (v.K5 >= -16) v.K5 -= 1; break;
      case 10: if (v.K5 < 16) v.K5 += 1; break;
      default: break;
    }
  }
  return static_cast<std::uint8_t>(c & 0xFF);
}

// Loads up to 8192 bytes from streamPos_ and zeroes the rest of the buffer, so peeks past the
// input read zero bits. It also resets the cursor and the lost flag.
void ReferenceDecoder::FillFirst() {
  const std::size_t n = std::min<std::size_t>(8192, stream_->size() - streamPos_);
  std::memset(buffer_, 0, sizeof buffer_);
  std::memcpy(buffer_, stream_->data() + streamPos_, n);
  streamPos_ += n;
  validCount_ = static_cast<std::uint32_t>(n);
  bytePos_ = 0;
  bitPos_ = 0;
  lost_ = false;
}

// Keeps the buffer's last 32 bytes, which must still hold the cursor (bytePos_ in 8160..8191), and
// appends up to 8160 new bytes. A cursor outside that stretch sets lost_ instead, which Overrun
// then reports.
void ReferenceDecoder::Fill() {
  if (bytePos_ >= 8192 || bytePos_ < 8160) {
    lost_ = true;
    return;
  }
  std::memmove(buffer_, buffer_ + 8160, 32);
  // The cursor keeps its offset within the moved bytes, so 8170 becomes 10.
  bytePos_ &= 31;
  const std::uint32_t carried = validCount_ > 8160 ? validCount_ - 8160 : 0;
  const std::size_t n = std::min<std::size_t>(8160, stream_->size() - streamPos_);
  std::memcpy(buffer_ + 32, stream_->data() + streamPos_, n);
  streamPos_ += n;
  // Once the stream is exhausted, only the still-valid part of the carried 32 bytes counts.
  validCount_ = n ? 32 + static_cast<std::uint32_t>(n) : carried;
  std::memset(buffer_ + validCount_, 0, sizeof buffer_ - validCount_);
}

// Returns the next 16 bits MSB-first without consuming them. Three bytes are read so that any bit
// offset 0..7 fits.
std::uint32_t ReferenceDecoder::Peek16() const {
  const std::uint8_t* p = buffer_ + bytePos_;
  return ((std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]) >> (8 - bitPos_)) & 0xFFFF;
}

void ReferenceDecoder::Skip(std::uint32_t n) {
  bytePos_ += (bitPos_ + n) >> 3;
  bitPos_ = (bitPos_ + n) & 7;
}

// Extra-bit counts of 0 are common in the slot tables and return 0 without moving the cursor.
std::uint32_t ReferenceDecoder::GetBits(std::uint32_t n) {
  if (n == 0) return 0;
  const std::uint32_t v = Peek16() >> (16 - n);
  Skip(n);
  return v;
}

// Counts in bits, so consuming exactly up to the last valid bit is still allowed.
bool ReferenceDecoder::Overrun() const {
  return lost_ || std::uint64_t(bytePos_) * 8 + bitPos_ > std::uint64_t(validCount_) * 8;
}

// Binary-searches the limits with the next 16 bits (lowest bit dropped) to find the code length n,
// consumes n bits, and indexes symbols[] by position[n] plus the offset from that length's first
// code. With lengths {1,2,2}, bits 0x9000 reach past limit[1] = 0x8000, so n = 2 and i = 1 +
// (0x1000 >> 14) = 1. An index at or past symbolCount is clamped to 0.
std::uint32_t ReferenceDecoder::Decode(const ReferenceTable& t) {
  const std::uint32_t b = Peek16() & 0xFFFE;
  const std::uint32_t* l = t.limit;
  std::uint32_t n;
  if (b < l[8]) {
    if (b < l[4]) n = b < l[2] ? (b < l[1] ? 1 : 2) : (b < l[3] ? 3 : 4);
    else n = b < l[6] ? (b < l[5] ? 5 : 6) : (b < l[7] ? 7 : 8);
  } else if (b < l[12]) {
    n = b < l[10] ? (b < l[9] ? 9 : 10) : (b < l[11] ? 11 : 12);
  } else {
    n = b < l[14] ? (b < l[13] ? 13 : 14) : 15;
  }
  Skip(n);
  std::uint32_t i = t.position[n] + ((b - l[n - 1]) >> (16 - n));
  if (i >= t.symbolCount) i = 0;
  return t.symbols[i];
}

// Header bit 15 selects multimedia mode, and a clear bit 14 zeroes the previous lengths so the
// differences become absolute lengths. Nineteen 4-bit lengths then build the code-length table. In
// it, symbols 0..15 add to the previous length mod 16, 16 repeats the last length 3..6 times, 17
// writes 3..10 zeros and 18 writes 11..138 zeros.
bool ReferenceDecoder::ReadTables() {
  // Refills early so the header and nineteen 4-bit lengths, at most 80 bits, are read from one
  // buffer.
  if (bytePos_ > 8167) Fill();
  const std::uint32_t header = Peek16();
  s_.audioMode = (header & 0x8000) != 0;
  if (!(header & 0x4000)) std::memset(s_.previousLengths, 0, sizeof s_.previousLengths);
  Skip(2);
  // LZ mode reads 298 main, 48 distance and 28 repeat-length lengths, 374 in all; multimedia mode
  // reads 257 per channel.
  std::uint32_t tableSize = 374;
  if (s_.audioMode) {
    s_.channelCount = ((header >> 12) & 3) + 1;
    // If the channel count shrinks below the current channel, decoding restarts at channel 0.
    if (s_.currentChannel >= s_.channelCount) s_.currentChannel = 0;
    Skip(2);
    tableSize = 257 * s_.channelCount;
  }
  std::uint8_t bitLengths[19];
  for (std::uint8_t& b : bitLengths) b = static_cast<std::uint8_t>(GetBits(4));
  Build(bitLengths, s_.codeLengthTable, 19);
  std::uint8_t lengths[1028];
  // Entries past this table's size keep their previous values and are saved again below.
  std::memcpy(lengths, s_.previousLengths, sizeof lengths);
  for (std::uint32_t i = 0; i < tableSize;) {
    if (bytePos_ > 8187) Fill();
    const std::uint32_t sym = Decode(s_.codeLengthTable);
    if (Overrun()) return false;
    if (sym < 16) {
      // For example, previous length 14 and symbol 5 give (5 + 14) & 15 = 3.
      lengths[i] = static_cast<std::uint8_t>((sym + s_.previousLengths[i]) & 15);
      ++i;
    } else if (sym == 16) {
      // A repeat needs an earlier length in this table.
      if (i == 0) return false;
      for (std::uint32_t n = 3 + GetBits(2); n > 0 && i < tableSize; --n, ++i) lengths[i] = lengths[i - 1];
    } else {
      const std::uint32_t n = sym == 17 ? 3 + GetBits(3) : 11 + GetBits(7);
      // Runs stop at tableSize; any excess is dropped.
      for (std::uint32_t k = 0; k < n && i < tableSize; ++k, ++i) lengths[i] = 0;
    }
  }
  if (Overrun()) return false;
  if (s_.audioMode) {
    for (std::uint32_t c = 0; c < s_.channelCount; ++c) Build(lengths + 257 * c, s_.audioTables[c], 257);
  } else {
    Build(lengths, s_.mainTable, 298);
    Build(lengths + 298, s_.distanceTable, 48);
    Build(lengths + 346, s_.repeatTable, 28);
  }
  // These become the base for the next header's difference-coded lengths.
  std::memcpy(s_.previousLengths, lengths, sizeof lengths);
  return true;
}

// Pushes distance into the ring of four old distances, records it as the last match and subtracts
// length from the bytes still owed. Copying byte by byte lets a distance shorter than the length
// repeat a pattern, so distance 2 after "ab" yields "abab...".
void ReferenceDecoder::CopyMatch(std::uint32_t length, std::uint32_t distance) {
  s_.oldDistances[s_.oldDistanceIndex & 3] = distance;
  ++s_.oldDistanceIndex;
  s_.lastDistance = distance;
  s_.lastLength = length;
  bytesToProduce_ -= length;
  for (std::uint32_t k = 0; k < length; ++k) {
    s_.window[s_.writePos] = s_.window[(s_.writePos - distance) & Mask];
    s_.writePos = (s_.writePos + 1) & Mask;
  }
}

// Outputs the window bytes from flushedPos up to writePos in order, across the wrap. Without out_,
// it only advances flushedPos. If appending would exceed capacity_, nothing is added and
// bytesToProduce_ becomes -1, which ends Decode's loop.
void ReferenceDecoder::Flush() {
  const std::uint32_t write = s_.writePos & Mask, flushed = s_.flushedPos & Mask;
  s_.flushedPos = write;
  if (!out_) return;
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p = flushed; p != write; p = (p + 1) & Mask) bytes.push_back(s_.window[p]);
  if (out_->size() + bytes.size() > capacity_) {
    bytesToProduce_ = -1;
    return;
  }
  out_->insert(out_->end(), bytes.begin(), bytes.end());
}

// In multimedia mode, 256 reads new tables and other symbols become predicted bytes, with channels
// taking turns. In LZ mode: below 256 are literals, 256 repeats the last match, 257..260 reuse the
// latest to the fourth-latest distance, 261..268 are short length-2 matches, 269 reads new tables
// and 270 and up are new matches.
bool ReferenceDecoder::Step() {
  if (s_.audioMode) {
    const std::uint32_t sym = Decode(s_.audioTables[s_.currentChannel]);
    if (sym == 256) return ReadTables();
    s_.window[s_.writePos++] = ReferenceAudioByte(s_.channels[s_.currentChannel], s_.channelDelta, sym);
    if (++s_.currentChannel == s_.channelCount) s_.currentChannel = 0;
    --bytesToProduce_;
    return true;
  }
  const std::uint32_t sym = Decode(s_.mainTable);
  if (sym < 256) {
    s_.window[s_.writePos++] = static_cast<std::uint8_t>(sym);
    --bytesToProduce_;
  } else if (sym >= 270) {
    const std::uint32_t k = sym - 270;
    // Symbol 278 is slot 8 with one extra bit, so its length is 8 + 3 + 0 or 1.
    std::uint32_t length = LengthBase[k] + 3 + GetBits(LengthBits[k]);
    const std::uint32_t d = Decode(s_.distanceTable);
    const std::uint32_t distance = DistanceBase[d] + 1 + GetBits(DistanceBits[d]);
    // Far distances add length: one from 0x2000 on, two from 0x40000 on.
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
    CopyMatch(length, distance);
  } else if (sym == 269) {
    return ReadTables();
  } else if (sym == 256) {
    CopyMatch(s_.lastLength, s_.lastDistance);
  } else if (sym < 261) {
    const std::uint32_t distance = s_.oldDistances[(s_.oldDistanceIndex - (sym - 256)) & 3];
    const std::uint32_t r = Decode(s_.repeatTable);
    std::uint32_t length = LengthBase[r] + 2 + GetBits(LengthBits[r]);
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
    // Old distances gain one more from 0x101 on, so slot 0 at distance 0x101 gives 2 + 1 = 3.
    if (distance >= 0x101) ++length;
    CopyMatch(length, distance);
  } else {
    const std::uint32_t k = sym - 261;
    // Symbol 263 reads 3 bits, giving distances 8 + 1 + 0..7 = 9..16.
    CopyMatch(2, ShortBase[k] + 1 + GetBits(ShortBits[k]));
  }
  return true;
}

// Decodes an entry of unpSize bytes into out, or nowhere if out is null. A non-solid entry clears
// all carried state and must start with a table header. A solid one starts directly with symbols,
// using the tables and window left by the previous call. Returns false on overrun or a bad header.
bool ReferenceDecoder::Decode(const std::vector<std::uint8_t>& stream, std::uint32_t unpSize, bool solid,
                              std::vector<std::uint8_t>* out) {
  stream_ = &stream;
  streamPos_ = 0;
  out_ = out;
  capacity_ = unpSize;
  if (!solid) {
    s_.currentChannel = 0;
    s_.channelDelta = 0;
    std::memset(s_.channels, 0, sizeof s_.channels);
    std::memset(s_.oldDistances, 0, sizeof s_.oldDistances);
    s_.oldDistanceIndex = 0;
    s_.lastDistance = 0;
    s_.lastLength = 0;
    std::memset(s_.previousLengths, 0, sizeof s_.previousLengths);
    s_.writePos = 0;
    s_.flushedPos = 0;
    std::fill(s_.window.begin(), s_.window.end(), 0);
  }
  FillFirst();
  if (!solid && !ReadTables()) return false;
  // Starting one below unpSize makes the loop run until at least unpSize bytes are produced;
  // unpSize 0 runs no step.
  bytesToProduce_ = std::int64_t(unpSize) - 1;
  while (bytesToProduce_ >= 0) {
    // A literal can leave writePos at Mask + 1, so it is wrapped here.
    s_.writePos &= Mask;
    if (bytePos_ > 8162) Fill();
    if (Overrun()) return false;
    // Flushes once writePos is within 270 bytes behind flushedPos around the ring. The longest
    // match is 224 + 3 + 31 + 2 = 260, so the next step cannot overwrite unflushed bytes.
    if (((s_.flushedPos - s_.writePos) & Mask) < 270 && s_.flushedPos != s_.writePos) Flush();
    if (!Step()) return false;
  }
  if (Overrun()) return false;
  // A table switch directly after the last byte is read now, so a following solid entry starts
  // with those tables.
  if (!Overrun() && validCount_ >= bytePos_ + 5) {
    const std::uint32_t sym = s_.audioMode ? Decode(s_.audioTables[s_.currentChannel]) : Decode(s_.mainTable);
    if (sym == (s_.audioMode ? 256u : 269u) && !ReadTables()) return false;
  }
  Flush();
  return true;
}
