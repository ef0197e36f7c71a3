// Internal: canonical Huffman decoding tables of the decompressor. A symbol is found by a
// fixed comparison tree over the left-aligned code limits; a look-up on the first bits,
// built from that same tree, answers most symbols at once with the tree's exact result.
#pragma once

#include <cstdint>

#include "archive/bit_input.h"

constexpr std::uint32_t MaxTableSymbols = 298;
constexpr std::uint32_t QuickBits = 10;
// A quick entry is (symbol << 6 | code length): the length sits in the low bits so that the
// bit register can be shifted by the entry itself (a shift by a register takes only its low
// six bits), one dependent step less between one symbol's look-up and the next.
constexpr std::uint32_t QuickLengthMask = 63;
constexpr std::uint32_t QuickSymbolShift = 6;
// The symbol of a quick entry that consumes nothing and names no symbol (no table has 511
// symbols).
constexpr std::uint16_t LongCode = 0x1FF;

struct DecodeTable {
  std::uint32_t symbolCount;
  std::uint32_t limit[16];
  std::uint32_t position[16];
  std::uint32_t symbols[MaxTableSymbols];
  // (symbol << 6 | code length) for every QuickBits-bit prefix that settles both; LongCode
  // with length 0 when the prefix leaves the result open (longer codes), and the tree decides.
  std::uint16_t quick[1u << QuickBits];
};

// Builds `table` from the code lengths of `count` symbols (only their low four bits count).
void BuildDecodeTable(const std::uint8_t* lengths, DecodeTable& table, std::uint32_t count);

// The comparison tree alone: code length and symbol for 16 peeked bits (lowest bit ignored).
struct TreeResult {
  std::uint32_t length;
  std::uint32_t symbol;
};
TreeResult DecodeByTree(const DecodeTable& table, std::uint32_t bits16);

// The quick look-up alone: the symbol with its bits consumed, or LongCode with nothing
// consumed. The cursor holds at least QuickBits unread bits.
inline std::uint32_t QuickSymbol(BitCursor& cursor, const DecodeTable& table) {
  const std::uint32_t quick = table.quick[cursor.bits >> (64 - QuickBits)];
  cursor.Skip(quick & QuickLengthMask);
  return quick >> QuickSymbolShift;
}

// The comparison tree on the cursor (at least 15 unread bits).
inline std::uint32_t TreeSymbol(BitCursor& cursor, const DecodeTable& table) {
  const TreeResult r = DecodeByTree(table, static_cast<std::uint32_t>(cursor.bits >> 48));
  cursor.Skip(r.length);
  return r.symbol;
}

// Decodes one symbol from a cursor holding at least 15 unread bits.
inline std::uint32_t DecodeSymbol(BitCursor& cursor, const DecodeTable& table) {
  const std::uint32_t s = QuickSymbol(cursor, table);
  return s != LongCode ? s : TreeSymbol(cursor, table);
}

inline std::uint32_t DecodeSymbol(BitInput& in, const DecodeTable& table) {
  in.Prepare();
  return DecodeSymbol(in.cursor, table);
}
