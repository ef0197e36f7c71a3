// Table headers of the packed stream: the code lengths of a new table set, run-length and
// delta coded against the previous set, behind a code-length table of their own.
// Depends on write_bits.h, write_huffman.h.
#pragma once

#include <cstdint>

#include "archive/write_bits.h"

namespace rarw {

// The unpacker's previous code lengths, which the next header may be coded against. Only
// the first `validSize` are known to every unpacker: positions beyond the last header's
// table size are left unspecified by the format.
struct PreviousLengths {
  std::uint8_t lengths[4 * 257] = {};
  int validSize = 0;
};

// The shape of a table set: LZ (374 lengths) or audio with 1..4 channels (257 each).
struct TableShape {
  bool audio = false;
  int channels = 1;
  int Size() const { return audio ? 257 * channels : 374; }
};

// Writes a header for `lengths` (shape.Size() of them), choosing whichever of plain or
// delta coding is shorter, and updates `previous` as the unpacker will.
void WriteTableHeader(BitWriter& out, const TableShape& shape, const std::uint8_t* lengths,
                      PreviousLengths& previous);

// Bits a plain-coded header for these lengths would take (for cost estimates).
std::uint64_t PlainTableHeaderBits(const TableShape& shape, const std::uint8_t* lengths);

}  // namespace rarw
