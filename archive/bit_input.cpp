#include "archive/bit_input.h"

void BitInput::Start(const PackedReader& packed) {
  reader = packed;
  cursor = {};
  validEnd = 0;
  ended = false;
  lost = false;
  LoadMore();
}

void BitInput::LoadMore() {
  const std::uint64_t consumed = cursor.Consumed();
  if (consumed / 8 > validEnd) {  // only after an overrun, when the stream has ended anyway
    lost = true;
    return;
  }
  const std::uint32_t keepFrom = static_cast<std::uint32_t>(consumed / 8);
  std::memmove(buffer, buffer + keepFrom, validEnd - keepFrom);
  validEnd -= keepFrom;
  // Whole cipher blocks only: every read but the stream's last is a multiple of 16 bytes.
  const std::uint32_t room = (InputCapacity - validEnd) & ~15u;
  const std::uint32_t got = room ? reader.read(reader.context, buffer + validEnd, room) : 0;
  if (got < room) ended = true;
  validEnd += got;
  std::memset(buffer + validEnd, 0, InputPadding);
  cursor = {};
  cursor.Refill(buffer);
  cursor.Skip(static_cast<std::uint32_t>(consumed & 7));
}
