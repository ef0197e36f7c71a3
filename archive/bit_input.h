// Internal: the decompressor's bit input over an entry's packed bytes, most significant bit
// first. The bytes arrive through a PackedReader in reads of whole cipher blocks; the bits
// are taken from a 64-bit register topped up eight bytes at a time without branches.
//
// Beyond the stream's last byte the input reads zeros; consuming bits there is an overrun,
// which the decoder treats as damaged data. The buffer is padded so that the top-up may read
// a little past the stream's end.
#pragma once

#include <cstdint>
#include <cstring>

// Bytes held at a time (a multiple of the cipher block, so reads never split one).
constexpr std::uint32_t InputCapacity = 1u << 16;
constexpr std::uint32_t InputPadding = 64;
// A step of the fast decoding loops reads at most this many bytes past its start (two
// top-ups), so it runs only while this many valid bytes lie ahead.
constexpr std::uint32_t FastInputMargin = 16;

// Where the packed bytes come from, already deciphered. `read` returns fewer bytes than asked
// for only at the end of the stream.
struct PackedReader {
  std::uint32_t (*read)(void* context, std::uint8_t* dest, std::uint32_t count);
  void* context;
};

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// The bit register and its position in the buffer, kept in locals by the fast loops. (All
// three are 64-bit wide, so that the compiler gives each a register of its own.)
struct BitCursor {
  std::uint64_t next;   // next buffer byte to move into `bits`
  std::uint64_t count;  // bits of `bits` not yet consumed, from the top
  std::uint64_t bits;   // below `count`: zeros or the stream's next bits

  // Brings `count` to 56..63. Reads the eight bytes at `next`.
  void Refill(const std::uint8_t* buffer) {
    bits |= LoadBigEndian64(buffer + next) >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  void Skip(std::uint32_t n) {
    bits <<= n;
    count -= n;
  }
  // An n-bit field, 0 <= n <= 16 (0 bits read as 0).
  std::uint32_t Take(std::uint32_t n) {
    const std::uint32_t v = static_cast<std::uint32_t>((bits >> 1) >> (63 - n));
    Skip(n);
    return v;
  }
  // Bits consumed since the start of the buffer.
  std::uint64_t Consumed() const { return next * 8 - count; }
  // Field by field: a copy of the whole record would keep a local cursor in memory.
  void CopyFrom(const BitCursor& other) {
    next = other.next;
    count = other.count;
    bits = other.bits;
  }
};

struct BitInput {
  std::uint8_t buffer[InputCapacity + InputPadding];
  BitCursor cursor;
  std::uint32_t validEnd;  // stream bytes in the buffer
  bool ended;              // the stream has nothing beyond validEnd
  bool lost;               // consumed so far past the end that the buffer could not follow
  PackedReader reader;

  // Careful access, for table headers and the steps the fast loops leave: every call first
  // makes sure that at least 16 bytes lie ahead, or the stream has ended.
  void Prepare() {
    if (!ended && cursor.next + FastInputMargin > validEnd) LoadMore();
    if (cursor.next + 8 > validEnd + InputPadding) {
      lost = true;
      return;
    }
    cursor.Refill(buffer);
  }
  std::uint32_t Peek16() {
    Prepare();
    return static_cast<std::uint32_t>(cursor.bits >> 48);
  }
  void Skip(std::uint32_t n) {
    Prepare();
    cursor.Skip(n);
  }
  std::uint32_t GetBits(std::uint32_t n) {
    Prepare();
    return cursor.Take(n);
  }
  // True once bits beyond the stream have been consumed.
  bool Overrun() const { return lost || cursor.Consumed() > std::uint64_t(validEnd) * 8; }
  // Stream bytes left from the byte holding the next unread bit.
  std::uint64_t BytesLeft() {
    if (!ended && cursor.next + FastInputMargin > validEnd) LoadMore();
    const std::uint64_t at = cursor.Consumed() / 8;
    return at < validEnd ? validEnd - at : 0;
  }
  // True when a fast step may run: its bytes are all valid and in the buffer.
  bool RoomForFastStep() const { return cursor.next + FastInputMargin <= validEnd; }

  // Starts an entry's stream.
  void Start(const PackedReader& packed);
  // Keeps the unread bytes, moves them to the start and appends what the reader gives.
  void LoadMore();
};
