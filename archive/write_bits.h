// Bit output for the packed stream: most significant bit first, the order in which the
// unpacker's bit input takes them. Depends on nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace rarw {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count 0..32).
  void Put(std::uint32_t value, int count) {
    if (count <= 0) return;
    if (count > 24) {  // keep the accumulator from overflowing its meaningful bits
      Put(value >> 16, count - 16);
      Put(value & 0xFFFFu, 16);
      return;
    }
    accumulator_ = (accumulator_ << count) | (value & ((1u << count) - 1u));
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      bytes_.push_back(static_cast<std::uint8_t>(accumulator_ >> pending_));
    }
  }

  std::uint64_t BitCount() const { return bytes_.size() * 8u + static_cast<unsigned>(pending_); }

  // Completes the last byte with zero bits and hands the bytes over.
  std::vector<std::uint8_t> Finish() {
    if (pending_ > 0) Put(0, 8 - pending_);
    return std::move(bytes_);
  }

 private:
  std::uint64_t accumulator_ = 0;
  int pending_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace rarw
