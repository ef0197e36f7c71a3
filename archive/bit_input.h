// Internal: the decompressor's bit input over the entry's packed bytes (most significant bit
// first), refilled through PackedInput in 8192- and 8160-byte reads.
#pragma once

#include <cstdint>

constexpr std::uint32_t InputBufferSize = 8192;
// Bytes kept at the end of the buffer for the next fill to move to its start.
constexpr std::uint32_t InputCarry = 32;
// Peeks read up to three bytes from the byte position; decoding past the valid bytes (only
// in damaged data) must still stay inside the buffer.
constexpr std::uint32_t InputPadding = 16;

struct BitInput {
  std::uint8_t buffer[InputBufferSize + InputPadding];
  std::uint32_t bytePos;
  std::uint32_t bitPos;
  std::uint32_t validCount;
  bool lost;  // the position ran beyond the buffer: the data is damaged

  std::uint32_t Peek16() const {
    const std::uint8_t* p = buffer + bytePos;
    const std::uint32_t bits = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    return (bits >> (8 - bitPos)) & 0xFFFF;
  }
  void Skip(std::uint32_t n) {
    bytePos += (bitPos + n) >> 3;
    bitPos = (bitPos + n) & 7;
  }
  std::uint32_t GetBits(std::uint32_t n) {
    if (n == 0) return 0;
    const std::uint32_t value = Peek16() >> (16 - n);
    Skip(n);
    return value;
  }
  // True once bits beyond the valid bytes have been consumed: the input is exhausted.
  bool Overrun() const { return lost || std::uint64_t(bytePos) * 8 + bitPos > std::uint64_t(validCount) * 8; }
};

void FillInputFirst(BitInput& in);
void FillInput(BitInput& in);
