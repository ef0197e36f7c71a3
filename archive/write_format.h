// Symbol alphabets and slot tables of the RAR 2.0 packed stream, from the writer's side:
// how a length or distance becomes a slot symbol plus extra bits. Depends on nothing.
#pragma once

#include <cstdint>

namespace rarw {

inline constexpr int kMainSymbols = 298;      // literals, repeats, short matches, 269, slots
inline constexpr int kDistanceSymbols = 48;
inline constexpr int kRepeatLengthSymbols = 28;
inline constexpr int kLevelSymbols = 19;      // code-length alphabet of the table headers
inline constexpr int kAudioSymbols = 257;     // prediction errors 0..255 and 256
inline constexpr int kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatLengthSymbols;
inline constexpr int kMaxTableSize = 4 * kAudioSymbols;
inline constexpr int kMaxCodeLength = 15;

inline constexpr int kRepeatLastMatch = 256;  // last length at last distance
inline constexpr int kFirstOldDistance = 257; // 257..260: the four most recent distances
inline constexpr int kFirstShortMatch = 261;  // 261..268: length 2, distance up to 256
inline constexpr int kNewTables = 269;
inline constexpr int kFirstLengthSlot = 270;  // 270..297: match with a new distance
inline constexpr int kAudioNewTables = 256;

inline constexpr std::uint32_t kWindowSize = 0x100000;
// The longest distance the stream can express is the window size itself.
inline constexpr std::uint32_t kMaxDistance = kWindowSize;
// Both match kinds can carry this length whatever the distance bonuses.
inline constexpr std::uint32_t kMaxMatchLength = 257;

inline constexpr std::uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,
                                                 12, 14, 16, 20, 24, 28, 32,  40,  48,  56,
                                                 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr std::uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr std::uint32_t kDistanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,
    32,     48,     64,     96,     128,    192,    256,    384,    512,    768,
    1024,   1536,   2048,   3072,   4096,   6144,   8192,   12288,  16384,  24576,
    32768,  49152,  65536,  98304,  131072, 196608, 262144, 327680, 393216, 458752,
    524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
inline constexpr std::uint8_t kDistanceBits[48] = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr std::uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr std::uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Each slot's range ends where the next one begins.
constexpr bool SlotTablesAreContiguous() {
  for (int i = 0; i + 1 < 28; ++i)
    if (kLengthBase[i] + (1u << kLengthBits[i]) != kLengthBase[i + 1]) return false;
  for (int i = 0; i + 1 < 48; ++i)
    if (kDistanceBase[i] + (1u << kDistanceBits[i]) != kDistanceBase[i + 1]) return false;
  for (int i = 0; i + 1 < 8; ++i)
    if (kShortBase[i] + (1u << kShortBits[i]) != kShortBase[i + 1]) return false;
  return kDistanceBase[47] + (1u << kDistanceBits[47]) == kMaxDistance &&
         kShortBase[7] + (1u << kShortBits[7]) == 256;
}
static_assert(SlotTablesAreContiguous());

// Slot of a length value 0..255 (what is left after the fixed minimum and the bonuses).
inline int LengthSlot(std::uint32_t value) {
  int slot = 27;
  while (kLengthBase[slot] > value) --slot;
  return slot;
}

// Slot of distance - 1 (0..kMaxDistance - 1).
inline int DistanceSlot(std::uint32_t value) {
  int lo = 0, hi = 47;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (kDistanceBase[mid] <= value) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// Slot of distance - 1 for a short match (0..255).
inline int ShortSlot(std::uint32_t value) {
  int slot = 7;
  while (kShortBase[slot] > value) --slot;
  return slot;
}

// Extra length the decoder adds for far distances, on new-distance matches...
inline std::uint32_t NewDistanceBonus(std::uint32_t distance) {
  return (distance >= 0x40000 ? 1u : 0u) + (distance >= 0x2000 ? 1u : 0u);
}
// ...and on old-distance matches, which also get one from 0x101 on.
inline std::uint32_t OldDistanceBonus(std::uint32_t distance) {
  return NewDistanceBonus(distance) + (distance >= 0x101 ? 1u : 0u);
}

}  // namespace rarw
