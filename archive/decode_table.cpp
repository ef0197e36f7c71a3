#include "archive/decode_table.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t CodeLength(const std::uint32_t* l, std::uint32_t b) {
  if (b < l[8]) {
    if (b < l[4]) {
      if (b < l[2]) return b < l[1] ? 1 : 2;
      return b < l[3] ? 3 : 4;
    }
    if (b < l[6]) return b < l[5] ? 5 : 6;
    return b < l[7] ? 7 : 8;
  }
  if (b < l[12]) {
    if (b < l[10]) return b < l[9] ? 9 : 10;
    return b < l[11] ? 11 : 12;
  }
  if (b < l[14]) return b < l[13] ? 13 : 14;
  return 15;
}

// Symbol-list index of 16 peeked bits (lowest bit cleared) whose code length is n.
std::uint32_t IndexOf(const DecodeTable& table, std::uint32_t b, std::uint32_t n) {
  const std::uint32_t i = table.position[n] + ((b - table.limit[n - 1]) >> (16 - n));
  return i >= table.symbolCount ? 0 : i;
}

// The code length the tree finds, by a walk that only moves forward: the limits never fall
// as the length grows, so the tree's answer is the first length whose limit exceeds b
// (15 when none of 1..14 does), and it rises with b.
struct LengthWalk {
  const std::uint32_t* limit;
  std::uint32_t n = 1;
  std::uint32_t At(std::uint32_t b) {
    while (n < 15 && b >= limit[n]) ++n;
    return n;
  }
};

}  // namespace

TreeResult DecodeByTree(const DecodeTable& table, std::uint32_t bits16) {
  const std::uint32_t b = bits16 & 0xFFFE;
  const std::uint32_t n = CodeLength(table.limit, b);
  return {n, table.symbols[IndexOf(table, b, n)]};
}

void BuildDecodeTable(const std::uint8_t* lengths, DecodeTable& table, std::uint32_t count) {
  std::uint32_t lengthCount[16] = {};
  for (std::uint32_t i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
  lengthCount[0] = 0;

  table.limit[0] = 0;
  table.position[0] = 0;
  std::uint32_t n = 0;
  for (int len = 1; len < 16; ++len) {
    n = 2 * (n + lengthCount[len]);
    table.limit[len] = std::min<std::uint32_t>(n << (15 - len), 0xFFFF);
    table.position[len] = table.position[len - 1] + lengthCount[len - 1];
  }

  // Positions not filled (codes that do not use every slot) decode to symbol 0.
  std::memset(table.symbols, 0, sizeof table.symbols);
  std::uint32_t next[16];
  std::memcpy(next, table.position, sizeof next);
  for (std::uint32_t symbol = 0; symbol < count; ++symbol) {
    const std::uint32_t len = lengths[symbol] & 15;
    if (len != 0) table.symbols[next[len]++] = symbol;
  }
  table.symbolCount = count;

  // The tree's length and index both rise with the peeked bits: when the first and last
  // 16-bit values under a prefix agree on them, every value in between agrees too.
  constexpr std::uint32_t span = 16 - QuickBits;
  LengthWalk firstWalk{table.limit}, lastWalk{table.limit};
  for (std::uint32_t prefix = 0; prefix < (1u << QuickBits); ++prefix) {
    const std::uint32_t first = prefix << span;
    const std::uint32_t last = (first | ((1u << span) - 1)) & 0xFFFE;
    const std::uint32_t length = firstWalk.At(first);
    std::uint16_t entry = 0;
    if (length <= QuickBits && lastWalk.At(last) == length) {
      const std::uint32_t index = IndexOf(table, first, length);
      if (index == IndexOf(table, last, length))
        entry = static_cast<std::uint16_t>(length << 9 | table.symbols[index]);
    }
    table.quick[prefix] = entry;
  }
}
