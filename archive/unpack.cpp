// The decoding loop: literals, matches with new, old and short distances, table switches,
// the multimedia mode, and the flush of the window into the wanted entry's buffer.
//
// Every step is taken by one of two paths with the same results. The careful path checks at
// each step, as the format's rules are written: the input's end, the flush of the window,
// the window's wrap. The fast loops run stretches of steps in which none of those checks can
// fire: enough valid input lies ahead for a whole step, the write position is far from the
// window's end and from the unflushed bytes, and the entry is not complete. They keep the bit
// register and positions in locals and copy matches in whole words where that gives the same
// bytes as the byte-by-byte copy.
#include "archive/unpack.h"

#include <cstdlib>
#include <cstring>

#include "archive/cpu_features.h"
#include "archive/crc32.h"

UnpackState Unpacker;

namespace {

constexpr std::uint8_t LengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                         24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr std::uint8_t LengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                         2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr std::uint32_t DistanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr std::uint8_t DistanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                           5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
                                           11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr std::uint8_t ShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr std::uint8_t ShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Matches come within this many bytes of the unflushed data before the window is flushed;
// the longest match is 260 bytes, so no match overwrites bytes not yet copied out.
constexpr std::uint32_t FlushMargin = 270;

void InitUnpackState(bool solid) {
  UnpackState& u = Unpacker;
  if (solid) return;
  u.currentChannel = 0;
  u.channelDelta = 0;
  std::memset(u.channels, 0, sizeof u.channels);
  std::memset(u.oldDistances, 0, sizeof u.oldDistances);
  u.oldDistanceIndex = 0;
  u.lastDistance = 0;
  u.lastLength = 0;
  std::memset(u.previousLengths, 0, sizeof u.previousLengths);
  u.writePos = 0;
  u.flushedPos = 0;
  // The whole window reads as zeros; only the bytes written since the last clearing differ.
  std::memset(u.window, 0, u.windowUsed);
  u.windowUsed = 0;
}

// Bytes [from, from + length) of the window (wrapping) are being written.
void NoteWritten(UnpackState& u, std::uint32_t from, std::uint32_t length) {
  const std::uint32_t end = from + length;
  if (end > u.windowUsed) u.windowUsed = end >= WindowSize ? WindowSize : end;
}

void RememberOldDistance(UnpackState& u, std::uint32_t length, std::uint32_t distance) {
  u.oldDistances[u.oldDistanceIndex & 3] = distance;
  ++u.oldDistanceIndex;
  u.lastDistance = distance;
  u.lastLength = length;
  u.bytesToProduce -= length;
}

// The byte-by-byte copy of the format, which repeats the pattern of an overlapping match and
// wraps both positions around the window. Returns the new write position.
std::uint32_t CopyBytes(std::uint8_t* window, std::uint32_t dest, std::uint32_t length, std::uint32_t distance) {
  std::uint32_t src = (dest - distance) & WindowMask;
  for (std::uint32_t k = 0; k < length; ++k) {
    window[dest] = window[src];
    dest = (dest + 1) & WindowMask;
    src = (src + 1) & WindowMask;
  }
  return dest;
}

void Copy8(std::uint8_t* d, const std::uint8_t* s) {
  std::uint64_t v;
  std::memcpy(&v, s, 8);
  std::memcpy(d, &v, 8);
}
void Copy4(std::uint8_t* d, const std::uint8_t* s) {
  std::uint32_t v;
  std::memcpy(&v, s, 4);
  std::memcpy(d, &v, 4);
}

// A match whose destination does not reach the window's end. Whole words when the source lies
// at least eight bytes behind without wrapping: each word then reads only bytes that are
// final, so the result is the byte-by-byte one. Nothing beyond the match is written, because
// the bytes after it are still the window's old contents that far matches may read.
[[gnu::always_inline]] inline void CopyMatchInWindow(std::uint8_t* window, std::uint32_t dest, std::uint32_t length, std::uint32_t distance) {
  std::uint8_t* d = window + dest;
  if (distance >= 8 && distance <= dest) {
    const std::uint8_t* s = d - distance;
    if (length >= 8) {
      std::uint32_t k = 0;
      for (; k + 8 <= length; k += 8) Copy8(d + k, s + k);
      if (k < length) Copy8(d + length - 8, s + length - 8);
    } else if (length >= 4) {
      Copy4(d, s);
      Copy4(d + length - 4, s + length - 4);
    } else {
      for (std::uint32_t k = 0; k < length; ++k) d[k] = s[k];
    }
  } else if (distance == 1 && dest > 0) {
    std::memset(d, d[-1], length);
  } else {
    CopyBytes(window, dest, length, distance);
  }
}

// Copies the window bytes not yet flushed into the wanted entry's buffer. Bytes that would
// not fit end the entry (it then fails for its size).
void Flush(const UnpackOutput& out) {
  UnpackState& u = Unpacker;
  const std::uint32_t write = u.writePos & WindowMask;
  const std::uint32_t flushed = u.flushedPos & WindowMask;
  u.flushedPos = write;
  if (!out.data && !out.crc) return;
  const std::uint32_t first = write >= flushed ? write - flushed : WindowSize - flushed;
  const std::uint32_t second = write >= flushed ? 0 : write;
  if (std::uint64_t(*out.written) + first + second > out.capacity) {
    u.bytesToProduce = -1;
    return;
  }
  if (out.crc) *out.crc = Crc32Update(Crc32Update(*out.crc, u.window + flushed, first), u.window, second);
  if (out.data) {
    std::memcpy(out.data + *out.written, u.window + flushed, first);
    std::memcpy(out.data + *out.written + first, u.window, second);
  }
  *out.written += first + second;
}

// After an entry's last byte, a table switch may follow that belongs to the next entry.
bool ReadTrailingTables() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  if (in.Overrun() || in.BytesLeft() < 5) return true;
  if (u.audioMode) {
    if (DecodeSymbol(in, u.audioTables[u.currentChannel]) == 256) return ReadCodeTables();
  } else if (DecodeSymbol(in, u.mainTable) == 269) {
    return ReadCodeTables();
  }
  return true;
}

// One step of LZ mode on the careful path. False when a table switch met damaged data.
bool CarefulLzStep() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  std::uint8_t* window = u.window;
  const std::uint32_t s = DecodeSymbol(in, u.mainTable);
  std::uint32_t length, distance;
  if (s < 256) {
    NoteWritten(u, u.writePos, 1);
    window[u.writePos++] = static_cast<std::uint8_t>(s);
    --u.bytesToProduce;
    return true;
  }
  if (s >= 270) {
    const std::uint32_t k = s - 270;
    length = LengthBase[k] + 3 + in.GetBits(LengthBits[k]);
    const std::uint32_t d = DecodeSymbol(in, u.distanceTable);
    distance = DistanceBase[d] + 1 + in.GetBits(DistanceBits[d]);
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
  } else if (s == 269) {
    return ReadCodeTables();
  } else if (s == 256) {
    length = u.lastLength;
    distance = u.lastDistance;
  } else if (s < 261) {
    distance = u.oldDistances[(u.oldDistanceIndex - (s - 256)) & 3];
    const std::uint32_t r = DecodeSymbol(in, u.repeatTable);
    length = LengthBase[r] + 2 + in.GetBits(LengthBits[r]);
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
    if (distance >= 0x101) ++length;
  } else {
    const std::uint32_t k = s - 261;
    distance = ShortBase[k] + 1 + in.GetBits(ShortBits[k]);
    length = 2;
  }
  RememberOldDistance(u, length, distance);
  NoteWritten(u, u.writePos & WindowMask, length);
  u.writePos = CopyBytes(window, u.writePos & WindowMask, length, distance);
  return true;
}

// One step of multimedia mode on the careful path.
bool CarefulAudioStep() {
  UnpackState& u = Unpacker;
  const std::uint32_t s = DecodeSymbol(u.input, u.audioTables[u.currentChannel]);
  if (s == 256) return ReadCodeTables();
  NoteWritten(u, u.writePos, 1);
  u.window[u.writePos++] = DecodeAudioByte(u.channels[u.currentChannel], u.channelDelta, s);
  if (++u.currentChannel == u.channelCount) u.currentChannel = 0;
  --u.bytesToProduce;
  return true;
}

// The last write position from which a step of at most 260 bytes neither triggers a flush
// nor reaches the window's end.
std::uint32_t FastWriteLimit(const UnpackState& u) {
  return (u.flushedPos > u.writePos ? u.flushedPos : WindowSize) - FlushMargin;
}

enum class FastResult { Done, Failed };

// On x86-64 the fast loops are built twice: for every processor, and for those with BMI2, whose
// shifts by a register amount take any register (the bit register is shifted by a variable
// amount at every symbol). The first decoding picks one (see FastSteps); both give the same
// results.
#if KELVARIN_SIMD_X86_64
#define KV_BMI2 __attribute__((target("bmi2")))
#endif

// The last write position at which a fast step may start: below FastWriteLimit, and not
// beyond the entry's end. Inside the fast loops the window does not wrap, so the bytes still
// to produce fall exactly as the write position rises, and "bytes to produce >= 0" is
// "write position <= start + bytes to produce".
std::uint32_t FastStop(const UnpackState& u) {
  const std::uint64_t entryEnd = std::uint64_t(u.writePos) + std::uint64_t(u.bytesToProduce);
  const std::uint32_t limit = FastWriteLimit(u);
  return entryEnd < limit ? static_cast<std::uint32_t>(entryEnd) : limit;
}

// Fast LZ steps while their conditions hold (see the top of this file). Returns Failed when a
// table switch met damaged data; otherwise the state is where the careful path takes over.
[[gnu::always_inline]] inline FastResult FastLz() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  const std::uint8_t* const buffer = in.buffer;
  std::uint8_t* const window = u.window;
  if (in.validEnd < FastInputMargin || u.bytesToProduce < 0) return FastResult::Done;
  const std::uint32_t inputLimit = in.validEnd - FastInputMargin;
  BitCursor c;
  c.CopyFrom(in.cursor);
  const std::uint32_t startPos = u.writePos;
  std::uint32_t wpos = startPos;
  const std::uint32_t stop = FastStop(u);
  auto store = [&] {
    in.cursor.CopyFrom(c);
    NoteWritten(u, wpos, 0);
    u.bytesToProduce -= wpos - startPos;
    u.writePos = wpos;
  };
  while (c.next <= inputLimit && wpos <= stop) {
    c.Refill(buffer);
    // A run of literals: up to four from one refill (a quick look-up takes at most QuickBits
    // bits, and names a literal or leaves its bits for what follows), each a step of its own
    // with its own check.
    std::uint32_t s = QuickSymbol(c, u.mainTable);
    if (s < 256) {
      window[wpos++] = static_cast<std::uint8_t>(s);
      if (wpos > stop) break;
      s = QuickSymbol(c, u.mainTable);
      if (s < 256) {
        window[wpos++] = static_cast<std::uint8_t>(s);
        if (wpos > stop) break;
        s = QuickSymbol(c, u.mainTable);
        if (s < 256) {
          window[wpos++] = static_cast<std::uint8_t>(s);
          if (wpos > stop) break;
          s = QuickSymbol(c, u.mainTable);
          if (s < 256) {
            window[wpos++] = static_cast<std::uint8_t>(s);
            continue;
          }
        }
      }
    }
    if (s == LongCode) s = TreeSymbol(c, u.mainTable);  // at least 16 bits are left
    // The step's remaining fields need up to 36 more bits. One more refill stays within the
    // margin checked at the top.
    c.Refill(buffer);
    if (s < 256) {
      window[wpos++] = static_cast<std::uint8_t>(s);
      continue;
    }
    std::uint32_t length, distance;
    if (s >= 270) {
      const std::uint32_t k = s - 270;
      length = LengthBase[k] + 3 + c.Take(LengthBits[k]);
      const std::uint32_t d = DecodeSymbol(c, u.distanceTable);
      distance = DistanceBase[d] + 1 + c.Take(DistanceBits[d]);
      length += (distance >= 0x2000) + (distance >= 0x40000);
    } else if (s == 256) {
      length = u.lastLength;
      distance = u.lastDistance;
    } else if (s < 261) {
      distance = u.oldDistances[(u.oldDistanceIndex - (s - 256)) & 3];
      const std::uint32_t r = DecodeSymbol(c, u.repeatTable);
      length = LengthBase[r] + 2 + c.Take(LengthBits[r]);
      length += (distance >= 0x2000) + (distance >= 0x40000) + (distance >= 0x101);
    } else if (s < 269) {
      const std::uint32_t k = s - 261;
      distance = ShortBase[k] + 1 + c.Take(ShortBits[k]);
      length = 2;
    } else {
      store();
      if (!ReadCodeTables()) return FastResult::Failed;
      return FastResult::Done;  // the careful path goes on, in whichever mode the tables chose
    }
    u.oldDistances[u.oldDistanceIndex & 3] = distance;
    ++u.oldDistanceIndex;
    u.lastDistance = distance;
    u.lastLength = length;
    CopyMatchInWindow(window, wpos, length, distance);
    wpos += length;
  }
  store();
  return FastResult::Done;
}

// Fast multimedia steps: up to three symbols from one refill. The predictors are worked on
// in a local copy, which the window's byte stores cannot touch, so that the compiler keeps
// them in registers (all of them for a single channel, the common case).
template <bool Mono>
[[gnu::always_inline]] inline FastResult FastAudio() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  const std::uint8_t* const buffer = in.buffer;
  std::uint8_t* const window = u.window;
  if (in.validEnd < FastInputMargin || u.bytesToProduce < 0) return FastResult::Done;
  const std::uint32_t inputLimit = in.validEnd - FastInputMargin;
  BitCursor c;
  c.CopyFrom(in.cursor);
  const std::uint32_t startPos = u.writePos;
  std::uint32_t wpos = startPos;
  const std::uint32_t stop = FastStop(u);
  const std::uint32_t channels = Mono ? 1 : u.channelCount;
  std::uint32_t channel = Mono ? 0 : u.currentChannel;
  AudioChannel predictors[Mono ? 1 : MaxChannels];
  for (std::uint32_t k = 0; k < (Mono ? 1 : MaxChannels); ++k) predictors[k] = u.channels[k];
  int delta = u.channelDelta;
  bool switchTables = false;
  while (c.next <= inputLimit && wpos <= stop) {
    c.Refill(buffer);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t s = DecodeSymbol(c, u.audioTables[channel]);
      if (s == 256) {
        switchTables = true;
        break;
      }
      window[wpos++] = DecodeAudioByte(predictors[channel], delta, s);
      if (!Mono && ++channel == channels) channel = 0;
      if (wpos > stop) break;
    }
    if (switchTables) break;
  }
  in.cursor.CopyFrom(c);
  NoteWritten(u, wpos, 0);
  u.bytesToProduce -= wpos - startPos;
  u.writePos = wpos;
  u.currentChannel = channel;
  u.channelDelta = delta;
  for (std::uint32_t k = 0; k < (Mono ? 1 : MaxChannels); ++k) u.channels[k] = predictors[k];
  if (switchTables && !ReadCodeTables()) return FastResult::Failed;
  return FastResult::Done;
}

struct FastLoops {
  FastResult (*lz)();
  FastResult (*audioOneChannel)();
  FastResult (*audioChannels)();
};

constexpr FastLoops PlainLoops{[] { return FastLz(); }, [] { return FastAudio<true>(); },
                               [] { return FastAudio<false>(); }};
#if KELVARIN_SIMD_X86_64
KV_BMI2 FastResult FastLzBmi2() { return FastLz(); }
KV_BMI2 FastResult FastAudioOneChannelBmi2() { return FastAudio<true>(); }
KV_BMI2 FastResult FastAudioChannelsBmi2() { return FastAudio<false>(); }
constexpr FastLoops Bmi2Loops{FastLzBmi2, FastAudioOneChannelBmi2, FastAudioChannelsBmi2};
#endif

FastResult FastSteps() {
#if KELVARIN_SIMD_X86_64
  static const FastLoops& loops = CpuHasBmi2() ? Bmi2Loops : PlainLoops;
#else
  const FastLoops& loops = PlainLoops;
#endif
  if (!Unpacker.audioMode) return loops.lz();
  return Unpacker.channelCount == 1 ? loops.audioOneChannel() : loops.audioChannels();
}

bool DecodeEntry(std::uint32_t unpSize, bool solid, const UnpackOutput& out) {
  UnpackState& u = Unpacker;
  if (!solid && !ReadCodeTables()) return false;
  u.bytesToProduce = std::int64_t(unpSize) - 1;
  while (u.bytesToProduce >= 0) {
    u.writePos &= WindowMask;
    // Symbols that produce nothing could otherwise go on forever over exhausted input.
    if (u.input.Overrun()) return false;
    if (((u.flushedPos - u.writePos) & WindowMask) < FlushMargin && u.flushedPos != u.writePos) Flush(out);
    if (!u.input.ended && !u.input.RoomForFastStep()) u.input.LoadMore();
    // (The flush check above leaves the unflushed bytes at least FlushMargin ahead.)
    if (u.bytesToProduce >= 0 && u.input.RoomForFastStep() && u.writePos <= FastWriteLimit(u)) {
      if (FastSteps() == FastResult::Failed) return false;
      continue;
    }
    if (!(u.audioMode ? CarefulAudioStep() : CarefulLzStep())) return false;
  }
  // The last step may itself have read beyond the data.
  if (u.input.Overrun()) return false;
  if (!ReadTrailingTables()) return false;
  Flush(out);
  return true;
}

}  // namespace

bool AllocateWindow() {
  UnpackState& u = Unpacker;
  if (u.window) return true;
  // Fresh memory from calloc reads as zeros without being written.
  u.window = static_cast<std::uint8_t*>(std::calloc(1, WindowSize));
  u.windowUsed = 0;
  return u.window != nullptr;
}

void ReleaseWindow() {
  std::free(Unpacker.window);
  Unpacker.window = nullptr;
  Unpacker.windowUsed = 0;
}

bool Unpack(std::uint32_t unpSize, bool solid, const UnpackOutput& out, const PackedReader& packed) {
  InitUnpackState(solid);
  Unpacker.input.Start(packed);
  return DecodeEntry(unpSize, solid, out);
}
