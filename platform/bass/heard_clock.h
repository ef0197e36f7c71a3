// How many bytes of a stream have been heard, estimated from what the output device took.
// The device cannot be asked where its play cursor is; it only asks for more data. Each
// time it takes some, record the total handed over and the time. The bytes heard are
// then: the total at the last hand-over, less the device's buffer depth, plus the time
// since at the byte rate; never more than was handed over and never less than an answer
// already given. Anchored at every hand-over, so the error does not grow with time.
// Depends on nothing. Not thread-safe: the caller locks.
#pragma once

#include <cstdint>

class HeardClock {
 public:
  HeardClock(std::uint64_t bytesPerSecond, std::uint64_t depthBytes)
      : rate_(bytesPerSecond), depth_(depthBytes) {}

  // The device took stream data: `totalHanded` bytes so far, at `nowNs` (monotonic).
  void Handed(std::uint64_t totalHanded, std::uint64_t nowNs);
  // The bytes heard at `nowNs`.
  std::uint64_t Heard(std::uint64_t nowNs);
  std::uint64_t handed() const { return handed_; }

 private:
  std::uint64_t rate_;
  std::uint64_t depth_;
  std::uint64_t handed_ = 0;
  std::uint64_t anchorNs_ = 0;
  bool anchored_ = false;
  std::uint64_t lastAnswer_ = 0;
};
