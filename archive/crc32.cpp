#include "archive/crc32.h"

std::uint32_t Crc32Update(std::uint32_t value, const void* bytes, std::uint32_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::uint32_t i = 0; i < count; ++i) value = Crc32Table[(value ^ p[i]) & 0xFFu] ^ (value >> 8);
  return value;
}
