/*
 * Writes one table header. The code lengths are turned into level symbols twice, once against
 * zeros and once as a delta against the previous header's lengths, and the cheaper encoding is
 * written. The level symbols are Huffman coded themselves, with their own lengths sent as 4 bits
 * each. After writing, the lengths are stored as the base for the next delta. PlainTableHeaderBits
 * gives the non-delta size for pricing blocks.
 */
#include "archive/write_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/write_format.h"
#include "archive/write_huffman.h"

namespace rarw {
namespace {

struct LevelSymbol {
  std::uint8_t symbol;
  std::uint8_t extraBits;
  std::uint8_t extra;
};

// Code-length symbols for `lengths` against `base`: 0..15 add to the base modulo 16, 16
// repeats the previous length 3..6 times, 17 and 18 write runs of 3..10 and 11..138 zeros.
std::vector<LevelSymbol> LevelSymbols(const std::uint8_t* lengths, const std::uint8_t* base,
                                      int size) {
  std::vector<LevelSymbol> out;
  int i = 0;
  while (i < size) {
    const std::uint8_t length = lengths[i];
    int run = 1;
    while (i + run < size && lengths[i + run] == length) ++run;
    // Example: 25 zeros give one 18 with extra 14. 140 zeros give an 18 for 138, and the last 2
    // zeros are sent singly on the next pass of the loop.
    if (length == 0 && run >= 3) {
      int left = run;
      while (left >= 3) {
        if (left >= 11) {
          const int n = std::min(left, 138);
          out.push_back({18, 7, static_cast<std::uint8_t>(n - 11)});
          left -= n;
        } else {
          const int n = std::min(left, 10);
          out.push_back({17, 3, static_cast<std::uint8_t>(n - 3)});
          left -= n;
        }
      }
      // Any 1 or 2 zeros left over are handled by the next iteration as ordinary lengths.
      i += run - left;
      continue;
    }
    // The first of a run is sent on its own; repeats of it follow as 16.
    out.push_back({static_cast<std::uint8_t>((length - base[i]) & 15), 0, 0});
    ++i;
    int repeats = run - 1;
    while (repeats >= 3) {
      const int n = std::min(repeats, 6);
      out.push_back({16, 2, static_cast<std::uint8_t>(n - 3)});
      repeats -= n;
      i += n;
    }
  }
  return out;
}

struct EncodedHeader {
  std::vector<LevelSymbol> symbols;
  std::uint8_t levelLengths[kLevelSymbols];
  std::uint16_t levelCodes[kLevelSymbols];
  std::uint64_t bits;
};

EncodedHeader EncodeHeader(const std::uint8_t* lengths, const std::uint8_t* base, int size,
                           bool audio) {
  EncodedHeader header;
  header.symbols = LevelSymbols(lengths, base, size);
  std::uint32_t freq[kLevelSymbols] = {};
  for (const LevelSymbol& s : header.symbols) ++freq[s.symbol];
  BuildLimitedCodeLengths(freq, kLevelSymbols, kMaxCodeLength, header.levelLengths);
  AssignCanonicalCodes(header.levelLengths, kLevelSymbols, header.levelCodes);
  // Counts 2 flag bits, 2 channel bits for audio and 4 bits per level length, then each symbol's
  // code and extra bits.
  header.bits = 2 + (audio ? 2 : 0) + 4 * kLevelSymbols;
  for (const LevelSymbol& s : header.symbols)
    header.bits += header.levelLengths[s.symbol] + s.extraBits;
  return header;
}

}  // namespace

void WriteTableHeader(BitWriter& out, const TableShape& shape, const std::uint8_t* lengths,
                      PreviousLengths& previous) {
  const int size = shape.Size();
  static const std::uint8_t kZeros[kMaxTableSize] = {};
  EncodedHeader header = EncodeHeader(lengths, kZeros, size, shape.audio);
  bool delta = false;
  // A delta needs the previous header to hold at least as many lengths as this one.
  if (previous.validSize >= size) {
    EncodedHeader deltaHeader = EncodeHeader(lengths, previous.lengths, size, shape.audio);
    if (deltaHeader.bits < header.bits) {
      header = std::move(deltaHeader);
      delta = true;
    }
  }
  out.Put(shape.audio ? 1u : 0u, 1);
  out.Put(delta ? 1u : 0u, 1);
  if (shape.audio) out.Put(static_cast<std::uint32_t>(shape.channels - 1), 2);
  for (int s = 0; s < kLevelSymbols; ++s) out.Put(header.levelLengths[s], 4);
  for (const LevelSymbol& s : header.symbols) {
    out.Put(header.levelCodes[s.symbol], header.levelLengths[s.symbol]);
    out.Put(s.extra, s.extraBits);
  }
  // The written lengths become the base for the next delta, whether this header was sent as a
  // delta or not.
  std::memcpy(previous.lengths, lengths, static_cast<std::size_t>(size));
  previous.validSize = size;
}

std::uint64_t PlainTableHeaderBits(const TableShape& shape, const std::uint8_t* lengths) {
  static const std::uint8_t kZeros[kMaxTableSize] = {};
  return EncodeHeader(lengths, kZeros, shape.Size(), shape.audio).bits;
}

}  // namespace rarw
