// The decoding loop: literals, matches with new, old and short distances, table switches,
// the multimedia mode, and the flush of the window into the wanted entry's buffer.
#include "archive/unpack.h"

#include <cstring>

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
constexpr std::uint32_t RefillPosition = 8162;

void InitUnpackState(std::uint8_t* window, bool solid) {
  UnpackState& u = Unpacker;
  u.input.bytePos = 0;
  u.input.bitPos = 0;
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
  std::memset(window, 0, WindowSize);
}

void CopyMatch(std::uint8_t* window, std::uint32_t length, std::uint32_t distance) {
  UnpackState& u = Unpacker;
  u.oldDistances[u.oldDistanceIndex & 3] = distance;
  ++u.oldDistanceIndex;
  u.lastDistance = distance;
  u.lastLength = length;
  u.bytesToProduce -= length;

  std::uint32_t dest = u.writePos & WindowMask;
  std::uint32_t src = (dest - distance) & WindowMask;
  // Whole runs when neither side wraps and the two do not overlap; otherwise byte by byte,
  // which repeats the pattern of an overlapping match.
  if (dest + length <= WindowSize && src + length <= WindowSize &&
      (src + length <= dest || dest + length <= src)) {
    std::memcpy(window + dest, window + src, length);
    u.writePos = (dest + length) & WindowMask;
    return;
  }
  for (std::uint32_t k = 0; k < length; ++k) {
    window[dest] = window[src];
    dest = (dest + 1) & WindowMask;
    src = (src + 1) & WindowMask;
  }
  u.writePos = dest;
}

// Copies the window bytes not yet flushed into the wanted entry's buffer. Bytes that would
// not fit end the entry (it then fails for its size).
void Flush(const std::uint8_t* window, const UnpackOutput& out) {
  UnpackState& u = Unpacker;
  const std::uint32_t write = u.writePos & WindowMask;
  const std::uint32_t flushed = u.flushedPos & WindowMask;
  u.flushedPos = write;
  if (!out.data) return;
  const std::uint32_t first = write >= flushed ? write - flushed : WindowSize - flushed;
  const std::uint32_t second = write >= flushed ? 0 : write;
  if (std::uint64_t(*out.written) + first + second > out.capacity) {
    u.bytesToProduce = -1;
    return;
  }
  std::memcpy(out.data + *out.written, window + flushed, first);
  std::memcpy(out.data + *out.written + first, window, second);
  *out.written += first + second;
}

// After an entry's last byte, a table switch may follow that belongs to the next entry.
bool ReadTrailingTables() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  if (in.Overrun() || in.validCount < in.bytePos + 5) return true;
  if (u.audioMode) {
    if (DecodeSymbol(in, u.audioTables[u.currentChannel]) == 256) return ReadCodeTables();
  } else if (DecodeSymbol(in, u.mainTable) == 269) {
    return ReadCodeTables();
  }
  return true;
}

// One step of LZ mode. False when a table switch met damaged data.
bool DecodeLzStep(std::uint8_t* window) {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  const std::uint32_t s = DecodeSymbol(in, u.mainTable);
  if (s < 256) {
    window[u.writePos++] = static_cast<std::uint8_t>(s);
    --u.bytesToProduce;
    return true;
  }
  if (s >= 270) {
    const std::uint32_t k = s - 270;
    std::uint32_t length = LengthBase[k] + 3 + in.GetBits(LengthBits[k]);
    const std::uint32_t d = DecodeSymbol(in, u.distanceTable);
    const std::uint32_t distance = DistanceBase[d] + 1 + in.GetBits(DistanceBits[d]);
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
    CopyMatch(window, length, distance);
    return true;
  }
  if (s == 269) return ReadCodeTables();
  if (s == 256) {
    CopyMatch(window, u.lastLength, u.lastDistance);
    return true;
  }
  if (s < 261) {
    const std::uint32_t distance = u.oldDistances[(u.oldDistanceIndex - (s - 256)) & 3];
    const std::uint32_t r = DecodeSymbol(in, u.repeatTable);
    std::uint32_t length = LengthBase[r] + 2 + in.GetBits(LengthBits[r]);
    if (distance >= 0x40000) ++length;
    if (distance >= 0x2000) ++length;
    if (distance >= 0x101) ++length;
    CopyMatch(window, length, distance);
    return true;
  }
  const std::uint32_t k = s - 261;
  const std::uint32_t distance = ShortBase[k] + 1 + in.GetBits(ShortBits[k]);
  CopyMatch(window, 2, distance);
  return true;
}

// One step of multimedia mode. False when a table switch met damaged data.
bool DecodeAudioStep(std::uint8_t* window) {
  UnpackState& u = Unpacker;
  const std::uint32_t s = DecodeSymbol(u.input, u.audioTables[u.currentChannel]);
  if (s == 256) return ReadCodeTables();
  window[u.writePos++] = DecodeAudioByte(u.channels[u.currentChannel], u.channelDelta, s);
  if (++u.currentChannel == u.channelCount) u.currentChannel = 0;
  --u.bytesToProduce;
  return true;
}

}  // namespace

bool Unpack(std::uint8_t* window, std::uint32_t unpSize, bool solid, const UnpackOutput& out) {
  UnpackState& u = Unpacker;
  InitUnpackState(window, solid);
  FillInputFirst(u.input);
  if (!solid && !ReadCodeTables()) return false;

  u.bytesToProduce = std::int64_t(unpSize) - 1;
  while (u.bytesToProduce >= 0) {
    u.writePos &= WindowMask;
    if (u.input.bytePos > RefillPosition) FillInput(u.input);
    // Symbols that produce nothing could otherwise go on forever over exhausted input.
    if (u.input.Overrun()) return false;
    if (((u.flushedPos - u.writePos) & WindowMask) < FlushMargin && u.flushedPos != u.writePos) Flush(window, out);
    const bool ok = u.audioMode ? DecodeAudioStep(window) : DecodeLzStep(window);
    if (!ok) return false;
  }
  // The last step may itself have read beyond the data.
  if (u.input.Overrun()) return false;
  if (!ReadTrailingTables()) return false;
  Flush(window, out);
  return true;
}
