#include "archive/crc32.h"

namespace {

// Slice tables: entry [k][b] is the CRC of byte b followed by k zero bytes, so eight bytes
// are folded per step with eight look-ups (the same result as one byte at a time).
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeSliceTables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  t[0] = Crc32Table;
  for (int k = 1; k < 8; ++k)
    for (int b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ Crc32Table[t[k - 1][b] & 0xFF];
  return t;
}

constexpr auto Slices = MakeSliceTables();

}  // namespace

std::uint32_t Crc32Update(std::uint32_t value, const void* bytes, std::uint32_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (; count >= 8; count -= 8, p += 8) {
    const std::uint32_t low = value ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                       std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    value = Slices[7][low & 0xFF] ^ Slices[6][(low >> 8) & 0xFF] ^ Slices[5][(low >> 16) & 0xFF] ^
            Slices[4][low >> 24] ^ Slices[3][p[4]] ^ Slices[2][p[5]] ^ Slices[1][p[6]] ^ Slices[0][p[7]];
  }
  for (std::uint32_t i = 0; i < count; ++i) value = Crc32Table[(value ^ p[i]) & 0xFF] ^ (value >> 8);
  return value;
}
