// Huffman codes for the packed stream: optimal code lengths under a length limit
// (package-merge), and the canonical codes the unpacker derives from the lengths
// (ordered by length, then by symbol value). Depends on nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace rarw {

// Fills lengths[0..count) with optimal lengths of at most maxLength bits for the given
// frequencies. Unused symbols get 0; a single used symbol gets length 1.
void BuildLimitedCodeLengths(const std::uint32_t* freq, int count, int maxLength,
                             std::uint8_t* lengths);

// Canonical codes for the lengths, as the unpacker's decode table reads them.
void AssignCanonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes);

// Bits the frequencies cost under the lengths.
std::uint64_t CodedBits(const std::uint32_t* freq, const std::uint8_t* lengths, int count);

// One table ready for output: each symbol's code and its length in bits.
struct HuffmanTable {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;
};

}  // namespace rarw
