// The packed streams of one chain of entries: a single entry, or every compressed entry of
// a solid archive, each continuing the previous one's window, tables and predictor state.
// Tokenizes (LZ or audio per entry), splits the token run into table blocks where new
// tables pay for themselves, and writes each entry's stream. Depends on write_lz.h,
// write_audio.h, write_tables.h, write_huffman.h.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/write_lz.h"

namespace rarw {

struct ChainEntry {
  std::uint32_t begin = 0;   // the entry's bytes are history[begin, end)
  std::uint32_t end = 0;
  int audioChannels = 0;     // 0: LZ; 1..4: multimedia with that many channels
};

struct ChainOutput {
  std::vector<std::vector<std::uint8_t>> packed;  // one stream per entry
  std::vector<int> tableSets;                     // table headers written in each stream
};

// `history` holds the chain's entries back to back; none may be empty. With `padded`,
// each stream will be followed by padding (cipher blocks): it then ends with one harmless
// symbol, so that an unpacker looking past the end for new tables finds none.
ChainOutput CompressChain(const std::uint8_t* history, std::uint32_t size,
                          const std::vector<ChainEntry>& entries, const LzLevel& level,
                          bool padded);

}  // namespace rarw
