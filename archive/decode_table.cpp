#include "archive/decode_table.h"

#include <algorithm>
#include <iterator>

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


}  // namespace

TreeResult DecodeByTree(const DecodeTable& table, std::uint32_t bits16) {
  const std::uint32_t b = bits16 & 0xFFFE;
  const std::uint32_t n = CodeLength(table.limit, b);
  return {n, table.symbols[IndexOf(table, b, n)]};
}

void BuildDecodeTable(const std::uint8_t* lengths, DecodeTable& table, std::uint32_t count) {
  // The symbols are taken in four runs side by side, each with its own counters: most
  // symbols of a table share a few lengths, and one counter bumped symbol after symbol would
  // make every step wait for the one before it.
  constexpr std::uint32_t Runs = 4;
  const std::uint32_t run = (count + Runs - 1) / Runs;  // symbols per run; the last may be short
  std::uint32_t runCount[Runs][16] = {};
  for (std::uint32_t i = 0; i < run; ++i)
    for (std::uint32_t k = 0; k < Runs; ++k)
      if (k * run + i < count) ++runCount[k][lengths[k * run + i] & 15];
  std::uint32_t lengthCount[16] = {};
  for (std::uint32_t len = 1; len < 16; ++len)
    for (std::uint32_t k = 0; k < Runs; ++k) lengthCount[len] += runCount[k][len];

  table.limit[0] = 0;
  table.position[0] = 0;
  std::uint32_t n = 0;
  for (int len = 1; len < 16; ++len) {
    n = 2 * (n + lengthCount[len]);
    table.limit[len] = std::min<std::uint32_t>(n << (15 - len), 0xFFFF);
    table.position[len] = table.position[len - 1] + lengthCount[len - 1];
  }

  // Each length's symbols in ascending order: those of the first run, then the second's...
  std::uint32_t next[Runs][16];
  for (std::uint32_t len = 0; len < 16; ++len) {
    next[0][len] = table.position[len];
    for (std::uint32_t k = 1; k < Runs; ++k) next[k][len] = next[k - 1][len] + runCount[k - 1][len];
  }
  for (std::uint32_t i = 0; i < run; ++i)
    for (std::uint32_t k = 0; k < Runs; ++k) {
      const std::uint32_t symbol = k * run + i;
      if (symbol >= count) continue;
      const std::uint32_t len = lengths[symbol] & 15;
      if (len != 0) table.symbols[next[k][len]++] = symbol;
    }
  // Positions not filled (codes that do not use every slot) decode to symbol 0.
  const std::uint32_t used = table.position[15] + lengthCount[15];
  std::fill(table.symbols + used, table.symbols + count, 0u);
  table.symbolCount = count;

  // The codes of length n fill the 16-bit values [limit[n-1], limit[n]) in blocks of
  // 2^(16-n), one symbol-list index each (limit[n-1] is a multiple of the block, and the tree
  // answers n for exactly these values). Lengths up to QuickBits cover whole prefixes; a
  // limit capped at 0xFFFF ends its range at the top, as no peeked value (lowest bit clear)
  // reaches it. The limits rise with the length, so these prefixes are the ones below
  // limit[QuickBits]; everything from there on is left to the tree.
  std::uint32_t filled = 0;  // quick entries set so far, from the first
  for (std::uint32_t len = 1; len <= QuickBits; ++len) {
    const std::uint32_t block = 1u << (16 - len);
    const std::uint32_t end = table.limit[len] == 0xFFFF ? 0x10000 : table.limit[len];
    const std::uint32_t start = table.limit[len - 1];
    if (start >= 0xFFFF) break;  // all codes used up by shorter lengths
    std::uint32_t index = table.position[len];
    for (std::uint32_t code = start; code < end; code += block, ++index) {
      const std::uint32_t symbol = table.symbols[index < table.symbolCount ? index : 0];
      const std::uint16_t entry = static_cast<std::uint16_t>(symbol << QuickSymbolShift | len);
      const std::uint32_t last = (code + block) >> (16 - QuickBits);
      std::fill(table.quick + (code >> (16 - QuickBits)), table.quick + last, entry);
      filled = last;
    }
  }
  std::fill(table.quick + filled, std::end(table.quick), static_cast<std::uint16_t>(LongCode << QuickSymbolShift));
}
