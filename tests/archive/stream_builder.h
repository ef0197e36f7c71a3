// Test helper: compressed streams written out bit by bit, symbol by symbol, with fixed code
// lengths under which every symbol has a code. Also greedy encoders of whole inputs (LZ and
// multimedia) for large round trips and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/audio_predictor.h"

using Bytes = std::vector<std::uint8_t>;

class BitWriter {
 public:
  void Put(std::uint32_t value, unsigned bits);  // most significant bit first
  Bytes Finish() const;                           // the last byte padded with zeros

 private:
  Bytes bytes_;
  unsigned used_ = 0;  // bits used in the last byte
};

class StreamBuilder {
 public:
  StreamBuilder();
  // A table header with the fixed lengths. `keepPrevious` sets the delta flag (the lengths
  // are then sent as differences to the previous ones).
  StreamBuilder& LzTables(bool keepPrevious = false);
  StreamBuilder& AudioTables(unsigned channels, bool keepPrevious = false);
  StreamBuilder& Literal(std::uint8_t byte);
  StreamBuilder& Literals(const Bytes& bytes);
  StreamBuilder& Match(std::uint32_t length, std::uint32_t distance);  // new distance
  StreamBuilder& RepeatLast();                                        // symbol 256
  StreamBuilder& OldDistance(unsigned back, std::uint32_t length);    // 257..260: back 1..4
  StreamBuilder& ShortMatch(std::uint32_t distance);                  // 261..268, length 2
  StreamBuilder& NewTables();                                         // 269 (LZ) / 256 (audio)
  StreamBuilder& AudioByte(std::uint8_t byte);  // the prediction error that gives `byte`
  StreamBuilder& MainSymbol(std::uint32_t symbol);
  StreamBuilder& CodeLengthSymbol(std::uint32_t symbol);  // inside a hand-made table header
  StreamBuilder& Bits(std::uint32_t value, unsigned bits);
  // Starts a table header by hand: mode bits and the code-length code (all 19 at 5 bits).
  StreamBuilder& TableHeaderStart(bool audio, bool keepPrevious, unsigned channels = 1);
  Bytes Finish() const { return bits_.Finish(); }
  // The stream so far as one entry of a solid chain; the next entry's stream starts empty
  // and goes on with the same tables, distances and predictors.
  Bytes TakeEntry();

 private:
  void Tables(bool audio, unsigned channels, bool keepPrevious);
  void Emit(const std::vector<std::uint32_t>& codes, const std::vector<std::uint8_t>& lengths, std::uint32_t symbol);

  BitWriter bits_;
  std::uint8_t previous_[1028] = {};
  std::vector<std::uint8_t> mainLengths_, distanceLengths_, repeatLengths_, audioLengths_;
  std::vector<std::uint32_t> mainCodes_, distanceCodes_, repeatCodes_, audioCodes_;
  bool audio_ = false;
  unsigned channels_ = 1, channel_ = 0;
  int channelDelta_ = 0;
  AudioChannel predictors_[4] = {};
  std::uint32_t oldDistances_[4] = {};
  std::uint32_t oldIndex_ = 0;
};

// Canonical codes for code lengths: shorter codes first, by symbol within one length.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths);

// One LZ table, then greedy matches over `data`.
Bytes EncodeLz(const Bytes& data);
// One multimedia table of `channels` channels, then every byte as its prediction error.
Bytes EncodeAudio(const Bytes& data, unsigned channels);
