#include "archive/bit_input.h"

#include <cstring>

#include "archive/archive_state.h"

namespace {
// Bytes beyond the valid ones read as zeros, so damaged data decodes the same every time.
void ClearInvalidTail(BitInput& in) {
  std::memset(in.buffer + in.validCount, 0, sizeof in.buffer - in.validCount);
}
}  // namespace

void FillInputFirst(BitInput& in) {
  in.validCount = PackedInput(in.buffer, InputBufferSize);
  in.bytePos = 0;
  in.bitPos = 0;
  in.lost = false;
  ClearInvalidTail(in);
}

void FillInput(BitInput& in) {
  // Refills happen a few bytes before the end; the unread bytes are among the last 32.
  if (in.bytePos >= InputBufferSize || in.bytePos < InputBufferSize - InputCarry) {
    in.lost = true;
    return;
  }
  const std::uint32_t tail = InputBufferSize - InputCarry;
  std::memmove(in.buffer, in.buffer + tail, InputCarry);
  in.bytePos &= InputCarry - 1;
  // Only the carried bytes that were valid stay valid: after a short read they were not.
  const std::uint32_t carried = in.validCount > tail ? in.validCount - tail : 0;
  const std::uint32_t read = PackedInput(in.buffer + InputCarry, tail);
  in.validCount = read ? InputCarry + read : carried;
  ClearInvalidTail(in);
}
