// CRC-32 of the archive format: the reflected IEEE 802.3 polynomial 0xEDB88320.
// Depends on nothing. Callers start with 0xFFFFFFFF and complement the result.
#pragma once

#include <array>
#include <cstdint>

namespace kv_archive_detail {
constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t x = i;
    for (int bit = 0; bit < 8; ++bit) x = (x & 1u) ? (x >> 1) ^ 0xEDB88320u : x >> 1;
    table[i] = x;
  }
  return table;
}
}  // namespace kv_archive_detail

// Built at compile time, so it is ready before any read or key set-up runs.
inline constexpr std::array<std::uint32_t, 256> Crc32Table = kv_archive_detail::MakeCrc32Table();

// Advances the running value over `count` bytes; no inversion inside. On x86-64 long runs
// are folded with carry-less multiplication where the processor has it, on AArch64 the
// CRC32 instructions take eight bytes at a time; otherwise the tables do.
std::uint32_t Crc32Update(std::uint32_t value, const void* bytes, std::uint32_t count);
// The same with table look-ups only, on every processor.
std::uint32_t Crc32UpdateBySlices(std::uint32_t value, const void* bytes, std::uint32_t count);
