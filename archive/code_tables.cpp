// Table headers: the mode, the code-length code, and the delta-coded code lengths of the
// LZ tables (main, distance, repeat length) or of one audio table per channel.
#include <cstring>

#include "archive/unpack.h"

// Reads a table header at the current bit position and rebuilds the decode tables. It returns
// false when the input overruns or a repeat code comes first. previousLengths survives between
// calls, so each length is a delta modulo 16 against the last table's.
bool ReadCodeTables() {
  UnpackState& u = Unpacker;
  BitInput& in = u.input;
  const std::uint32_t header = in.Peek16();
  u.audioMode = (header & 0x8000) != 0;
  // With bit 0x4000 clear the previous lengths are zero, so the deltas act as absolute lengths.
  if (!(header & 0x4000)) std::memset(u.previousLengths, 0, sizeof u.previousLengths);
  in.Skip(2);

  std::uint32_t tableSize = LzTableSize;
  if (u.audioMode) {
    // Bits 13-12 give 1 to 4 channels: for example, binary 10 gives 3 channels and 3 *
    // AudioSymbols lengths.
    u.channelCount = ((header >> 12) & 3) + 1;
    // Keeps the current channel in range when the channel count shrinks.
    if (u.currentChannel >= u.channelCount) u.currentChannel = 0;
    in.Skip(2);
    tableSize = AudioSymbols * u.channelCount;
  }

  std::uint8_t codeLengthLengths[CodeLengthSymbols];
  for (std::uint8_t& length : codeLengthLengths) length = static_cast<std::uint8_t>(in.GetBits(4));
  BuildDecodeTable(codeLengthLengths, u.codeLengthTable, CodeLengthSymbols);

  // Lengths beyond the declared table size keep their previous values.
  std::uint8_t lengths[AllLengths];
  std::memcpy(lengths, u.previousLengths, sizeof lengths);
  for (std::uint32_t i = 0; i < tableSize;) {
    const std::uint32_t s = DecodeSymbol(in, u.codeLengthTable);
    if (in.Overrun()) return false;
    if (s < 16) {
      // For example, a previous length of 14 and symbol 5 give (5 + 14) & 15 = 3.
      lengths[i] = static_cast<std::uint8_t>((s + u.previousLengths[i]) & 15);
      ++i;
    } else if (s == 16) {
      if (i == 0) return false;  // nothing to repeat
      // Symbol 16 copies the previous length 3 to 6 times, stopping at tableSize.
      for (std::uint32_t count = 3 + in.GetBits(2); count > 0 && i < tableSize; --count, ++i)
        lengths[i] = lengths[i - 1];
    } else {
      // Symbol 17 writes 3 to 10 zeros and symbol 18 writes 11 to 138, both cut at tableSize.
      const std::uint32_t count = s == 17 ? 3 + in.GetBits(3) : 11 + in.GetBits(7);
      for (std::uint32_t k = 0; k < count && i < tableSize; ++k, ++i) lengths[i] = 0;
    }
  }
  if (in.Overrun()) return false;

  if (u.audioMode) {
    for (std::uint32_t c = 0; c < u.channelCount; ++c)
      BuildDecodeTable(lengths + AudioSymbols * c, u.audioTables[c], AudioSymbols);
  } else {
    BuildDecodeTable(lengths, u.mainTable, MainSymbols);
    BuildDecodeTable(lengths + MainSymbols, u.distanceTable, DistanceSymbols);
    BuildDecodeTable(lengths + MainSymbols + DistanceSymbols, u.repeatTable, RepeatSymbols);
  }
  // The whole array is stored, untouched tail included, so the next header's deltas refer to it.
  std::memcpy(u.previousLengths, lengths, sizeof lengths);
  return true;
}
