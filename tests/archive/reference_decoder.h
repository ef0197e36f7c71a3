// Test helper: a slow decoder that follows the decompression rules step by step, for the
// fast decoder of archive/ to agree with. Bits are peeked three bytes at a time from an
// 8192-byte buffer refilled in 8192- and 8160-byte reads, every symbol goes through the
// fixed comparison tree, matches are copied byte by byte, and every check runs at every step.
// It shares nothing with the library.
#pragma once

#include <cstdint>
#include <vector>

// One channel of the multimedia predictor, as the rules name its fields.
struct ReferenceChannel {
  int K1, K2, K3, K4, K5;
  int D1, D2, D3, D4;
  int LastDelta;
  unsigned Dif[11];
  unsigned ByteCount;
  int LastChar;
};

struct ReferenceTable {
  std::uint32_t symbolCount = 0;
  std::uint32_t limit[16] = {};
  std::uint32_t position[16] = {};
  std::uint32_t symbols[298] = {};
};

// The decoder state that an entry leaves for the next entry of a solid chain.
struct ReferenceState {
  std::vector<std::uint8_t> window = std::vector<std::uint8_t>(0x100000);
  ReferenceTable mainTable, distanceTable, repeatTable, codeLengthTable, audioTables[4];
  std::uint8_t previousLengths[1028] = {};
  std::uint32_t oldDistances[4] = {};
  std::uint32_t oldDistanceIndex = 0;
  std::uint32_t lastDistance = 0;
  std::uint32_t lastLength = 0;
  bool audioMode = false;
  std::uint32_t channelCount = 0;
  std::uint32_t currentChannel = 0;
  int channelDelta = 0;
  ReferenceChannel channels[4] = {};
  std::uint32_t writePos = 0;
  std::uint32_t flushedPos = 0;
};

class ReferenceDecoder {
 public:
  // Decodes one entry of `unpSize` bytes from `stream` (its packed bytes, deciphered). `solid`
  // continues the state left by the previous call. With `out`, the entry's bytes are appended
  // there (at most unpSize of them). False when the stream ran out or was malformed.
  bool Decode(const std::vector<std::uint8_t>& stream, std::uint32_t unpSize, bool solid,
              std::vector<std::uint8_t>* out);
  const ReferenceState& state() const { return s_; }

 private:
  // Input over the stream, as the decoder sees it.
  void FillFirst();
  void Fill();
  std::uint32_t Peek16() const;
  void Skip(std::uint32_t n);
  std::uint32_t GetBits(std::uint32_t n);
  bool Overrun() const;
  std::uint32_t Decode(const ReferenceTable& table);
  bool ReadTables();
  void CopyMatch(std::uint32_t length, std::uint32_t distance);
  void Flush();
  bool Step();

  ReferenceState s_;
  const std::vector<std::uint8_t>* stream_ = nullptr;
  std::size_t streamPos_ = 0;
  std::uint8_t buffer_[8192 + 16] = {};
  std::uint32_t bytePos_ = 0, bitPos_ = 0, validCount_ = 0;
  bool lost_ = false;
  std::int64_t bytesToProduce_ = 0;
  std::vector<std::uint8_t>* out_ = nullptr;
  std::uint32_t capacity_ = 0;
};

// The predictor step exactly as the rules state it, for the library's step to agree with.
std::uint8_t ReferenceAudioByte(ReferenceChannel& v, int& channelDelta, std::uint32_t s);
