#include "archive/crc32.h"

#if KELVARIN_SIMD_X86_64
#include <immintrin.h>
#elif KELVARIN_SIMD_AARCH64
#include <arm_acle.h>
#include <cstring>
#endif

#include "archive/cpu_features.h"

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

#if KELVARIN_SIMD_X86_64
// Folding by carry-less multiplication: four 128-bit lanes take in 64 bytes per step, each
// lane multiplied forward by x^512 (mod the polynomial) and added to the next data; then the
// lanes are folded into one, 16 more bytes at a time, and the 128-bit remainder is reduced to
// 32 bits (Barrett). The constants are powers of x modulo the polynomial, in the reflected
// bit order of this CRC, that carry a 64-bit half forward by 512 bits (k1, k2), by 128 bits
// (k3, k4) and by 64 bits (k5); then the polynomial itself and floor(x^64 / P).
// x * k (each half by its own constant) plus the data `next`.
[[gnu::always_inline]] __attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// `count` is at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldCrc32(std::uint32_t value, const std::uint8_t* p,
                                                                 std::uint32_t count) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  auto load = [](const std::uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };

  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(value)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  count -= 64;
  for (; count >= 64; count -= 64, p += 64) {
    x1 = Fold(x1, k1k2, load(p));
    x2 = Fold(x2, k1k2, load(p + 16));
    x3 = Fold(x3, k1k2, load(p + 32));
    x4 = Fold(x4, k1k2, load(p + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; count >= 16; count -= 16, p += 16) x1 = Fold(x1, k3k4, load(p));

  // 128 bits to 64, then to 32 plus the 64-bit product, then the Barrett reduction.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}
#elif KELVARIN_SIMD_AARCH64
// AArch64's CRC32 instructions use this CRC's polynomial and bit order and, like the
// tables, no inversion: eight bytes (little-endian) per instruction, then single bytes.
__attribute__((target("+crc"))) std::uint32_t InstructionCrc32(std::uint32_t value, const std::uint8_t* p,
                                                               std::uint32_t count) {
  for (; count >= 8; count -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    value = __crc32d(value, word);
  }
  for (; count > 0; --count) value = __crc32b(value, *p++);
  return value;
}
#endif

}  // namespace

std::uint32_t Crc32UpdateBySlices(std::uint32_t value, const void* bytes, std::uint32_t count) {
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

std::uint32_t Crc32Update(std::uint32_t value, const void* bytes, std::uint32_t count) {
#if KELVARIN_SIMD_X86_64
  static const bool folding = CpuHasCarrylessMultiply();
  if (folding && count >= 64) {
    const std::uint32_t whole = count & ~15u;
    value = FoldCrc32(value, static_cast<const std::uint8_t*>(bytes), whole);
    return Crc32UpdateBySlices(value, static_cast<const std::uint8_t*>(bytes) + whole, count - whole);
  }
#elif KELVARIN_SIMD_AARCH64
  static const bool instructions = CpuHasCrc32Instructions();
  if (instructions) return InstructionCrc32(value, static_cast<const std::uint8_t*>(bytes), count);
#endif
  return Crc32UpdateBySlices(value, bytes, count);
}
