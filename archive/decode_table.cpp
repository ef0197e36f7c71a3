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

// Code length and symbol-list index for 16 peeked bits.
TreeResult LengthAndIndex(const DecodeTable& table, std::uint32_t bits16) {
  const std::uint32_t b = bits16 & 0xFFFE;
  const std::uint32_t n = CodeLength(table.limit, b);
  std::uint32_t i = table.position[n] + ((b - table.limit[n - 1]) >> (16 - n));
  if (i >= table.symbolCount) i = 0;
  return {n, i};
}

}  // namespace

TreeResult DecodeByTree(const DecodeTable& table, std::uint32_t bits16) {
  const TreeResult r = LengthAndIndex(table, bits16);
  return {r.length, table.symbols[r.symbol]};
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

  // The limits rise with the length, so the tree's length and index both rise with the
  // peeked bits: when the first and last 16-bit values under a prefix agree, every value
  // in between agrees with them.
  constexpr std::uint32_t span = 16 - QuickBits;
  for (std::uint32_t prefix = 0; prefix < (1u << QuickBits); ++prefix) {
    const std::uint32_t first = prefix << span;
    const std::uint32_t last = first | ((1u << span) - 1);
    const TreeResult lo = LengthAndIndex(table, first);
    const TreeResult hi = LengthAndIndex(table, last);
    const bool settled = lo.length == hi.length && lo.length <= QuickBits && lo.symbol == hi.symbol;
    table.quick[prefix] = settled ? std::uint16_t(lo.length << 9 | table.symbols[lo.symbol]) : 0;
  }
}
