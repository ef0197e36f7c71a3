// The archive's version-2.0 block cipher: 16-byte blocks, 32 Feistel rounds, four key words
// derived from the password through a password-mixed byte substitution, updated after every
// block with the cipher text. Depends on crc32.h.
//
// The state is process-wide (one entry is enciphered or deciphered at a time). The initial
// key words are a parameter: the show uses its own set; archives exchanged with other RAR
// programs start from the standard set. Everything else is the same for both.
#pragma once

#include <array>
#include <cstdint>

struct CipherKeyWords {
  std::uint32_t word[4];
};

// The show's own initial key words; `ReadArchiveEntry` always uses these.
inline constexpr CipherKeyWords ShowKeyWords{{0xC1B7D305u, 0x2C3E55A5u, 0x3651B971u, 0xC2B6A766u}};
// The initial key words of other RAR programs.
inline constexpr CipherKeyWords StandardKeyWords{{0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u}};

extern const std::array<std::uint8_t, 256> InitialSubstTable;

struct ArchiveCipherState {
  std::uint32_t key[4];
  std::uint8_t substTable[256];
  // substTable[b] shifted into byte k of a word, so that a word is substituted with four
  // look-ups and no shifts; SetCipherKey derives it.
  std::uint32_t substWords[4][256];
};

// The cipher state of the entry being read or written.
extern ArchiveCipherState ArchiveCipher;

constexpr std::uint32_t CipherBlockSize = 16;
// Passwords longer than this are cut to it.
constexpr std::uint32_t MaxPasswordLength = 255;

// Sets the key words and the substitution table for a new entry.
void SetCipherKey(const char* password, const CipherKeyWords& initial = ShowKeyWords);
void EncipherBlock(std::uint8_t block[16]);
void DecipherBlock(std::uint8_t block[16]);
// Mixes a block of cipher text into the key words (both directions use the cipher text).
void UpdateKeys(const std::uint8_t block[16]);
