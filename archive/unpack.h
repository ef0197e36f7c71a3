// Internal: the RAR 2.0 decompressor (LZ with a 1 MiB window, and the multimedia mode of up
// to four predicted channels). Its state survives from one entry to the next, so that a solid
// entry continues where the previous one stopped.
#pragma once

#include <cstdint>

#include "archive/audio_predictor.h"
#include "archive/bit_input.h"
#include "archive/decode_table.h"

constexpr std::uint32_t WindowSize = 0x100000;
constexpr std::uint32_t WindowMask = WindowSize - 1;
constexpr std::uint32_t MainSymbols = 298;
constexpr std::uint32_t DistanceSymbols = 48;
constexpr std::uint32_t RepeatSymbols = 28;
constexpr std::uint32_t CodeLengthSymbols = 19;
constexpr std::uint32_t AudioSymbols = 257;
constexpr std::uint32_t MaxChannels = 4;
constexpr std::uint32_t LzTableSize = MainSymbols + DistanceSymbols + RepeatSymbols;
constexpr std::uint32_t AllLengths = AudioSymbols * MaxChannels;

struct UnpackState {
  BitInput input;
  DecodeTable mainTable, distanceTable, repeatTable, codeLengthTable;
  DecodeTable audioTables[MaxChannels];
  std::uint8_t previousLengths[AllLengths];
  std::uint32_t oldDistances[4];
  std::uint32_t oldDistanceIndex;
  std::uint32_t lastDistance;
  std::uint32_t lastLength;
  bool audioMode;
  std::uint32_t channelCount;
  std::uint32_t currentChannel;
  int channelDelta;
  AudioChannel channels[MaxChannels];
  std::uint8_t* window;     // WindowSize bytes, or null before AllocateWindow
  std::uint32_t windowUsed;  // bytes from the window's start that may be other than zero
  std::uint32_t writePos;
  std::uint32_t flushedPos;
  std::int64_t bytesToProduce;
};

extern UnpackState Unpacker;

// The window lives from its first use to ReleaseWindow, so that a later read can continue a
// solid stream. False when it cannot be allocated.
bool AllocateWindow();
void ReleaseWindow();

// Where the produced bytes go: the wanted entry's buffer, or nowhere (data and crc null) for
// an entry that is only decoded to carry the solid state on. With `crc`, the running CRC-32 of
// the wanted entry's bytes is advanced as they leave the window (while they are still in the
// cache), and `data` may be null when only the check is wanted. `written` counts the bytes of
// the wanted entry either way.
struct UnpackOutput {
  std::uint8_t* data;
  std::uint32_t* written;
  std::uint32_t capacity;
  std::uint32_t* crc = nullptr;
};

// Decodes one entry of `unpSize` bytes from `packed` into the window (AllocateWindow first).
// `solid` continues the state of the entry decoded before it. Returns false when the packed
// data ran out or was malformed before the entry was whole.
bool Unpack(std::uint32_t unpSize, bool solid, const UnpackOutput& out, const PackedReader& packed);

// Reads a table header (new code lengths, mode and channel count). False on damaged data.
bool ReadCodeTables();
