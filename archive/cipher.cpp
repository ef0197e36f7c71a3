#include "archive/cipher.h"

#include <cstring>

#include "archive/crc32.h"

const std::array<std::uint8_t, 256> InitialSubstTable = {
    0xD7, 0x13, 0x95, 0x23, 0x49, 0xC5, 0xC0, 0xCD, 0xF9, 0x1C, 0x10, 0x77, 0x30, 0xDD, 0x02, 0x2A,
    0xE8, 0x01, 0xB1, 0xE9, 0x0E, 0x58, 0xDB, 0x19, 0xDF, 0xC3, 0xF4, 0x5A, 0x57, 0xEF, 0x99, 0x89,
    0xFF, 0xC7, 0x93, 0x46, 0x5C, 0x42, 0xF6, 0x0D, 0xD8, 0x28, 0x3E, 0x1D, 0xD9, 0xE6, 0x56, 0x06,
    0x47, 0x18, 0xAB, 0xC4, 0x65, 0x71, 0xDA, 0x7B, 0x5D, 0x5B, 0xA3, 0xB2, 0xCA, 0x43, 0x2C, 0xEB,
    0x6B, 0xFA, 0x4B, 0xEA, 0x31, 0xA7, 0x7D, 0xD3, 0x53, 0x72, 0x9D, 0x90, 0x20, 0xC1, 0x8F, 0x24,
    0x9E, 0x7C, 0xF7, 0xBB, 0x59, 0xD6, 0x8D, 0x2F, 0x79, 0xE4, 0x3D, 0x82, 0xD5, 0xC2, 0xAE, 0xFB,
    0x61, 0x6E, 0x36, 0xE5, 0x73, 0x39, 0x98, 0x5E, 0x69, 0xF3, 0xD4, 0x37, 0xD1, 0xF5, 0x3F, 0x0B,
    0xA4, 0xC8, 0x1F, 0x9C, 0x51, 0xB0, 0xE3, 0x15, 0x4C, 0x63, 0x8B, 0xBC, 0x7F, 0x11, 0xF8, 0x33,
    0xCF, 0x78, 0xBD, 0xD2, 0x08, 0xE2, 0x29, 0x48, 0xB7, 0xCB, 0x87, 0xA5, 0xA6, 0x3C, 0x62, 0x07,
    0x7A, 0x26, 0x9B, 0xAA, 0x45, 0xAC, 0xFC, 0xEE, 0x27, 0x86, 0x3B, 0x80, 0xEC, 0x1B, 0xF0, 0x50,
    0x83, 0x03, 0x55, 0xCE, 0x91, 0x4F, 0x9A, 0x8E, 0x9F, 0xDC, 0xC9, 0x85, 0x4A, 0x40, 0x14, 0x81,
    0xE0, 0xB9, 0x8A, 0x67, 0xAD, 0xB6, 0x2B, 0x22, 0xFE, 0x52, 0xC6, 0x97, 0xE7, 0xB4, 0x3A, 0x0A,
    0x76, 0x1A, 0x66, 0x0C, 0x32, 0x84, 0x16, 0xBF, 0x88, 0x6F, 0xA2, 0xB3, 0x2D, 0x04, 0x94, 0x6C,
    0xA1, 0x38, 0x4E, 0x7E, 0xF2, 0xDE, 0x0F, 0xAF, 0x92, 0x17, 0x21, 0xF1, 0xB5, 0xBE, 0x4D, 0xE1,
    0x00, 0x2E, 0xA9, 0xBA, 0x44, 0x5F, 0xED, 0x41, 0x35, 0xD0, 0xFD, 0xA8, 0x09, 0x12, 0x64, 0x34,
    0x74, 0xB8, 0xA0, 0x60, 0x6D, 0x25, 0x1E, 0x6A, 0x8C, 0x68, 0x96, 0x05, 0xCC, 0x75, 0x70, 0x54,
};

ArchiveCipherState ArchiveCipher;

namespace {

std::uint32_t Rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

std::uint32_t LoadWord(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t w) {
  p[0] = std::uint8_t(w);
  p[1] = std::uint8_t(w >> 8);
  p[2] = std::uint8_t(w >> 16);
  p[3] = std::uint8_t(w >> 24);
}

std::uint32_t SubstWord(std::uint32_t t) {
  const auto& w = ArchiveCipher.substWords;
  return w[0][t & 0xFF] | w[1][(t >> 8) & 0xFF] | w[2][(t >> 16) & 0xFF] | w[3][t >> 24];
}

// One Feistel round on (a, b, c, d) with key word k.
void Round(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t k) {
  const std::uint32_t ta = a ^ SubstWord((c + Rol(d, 11)) ^ k);
  const std::uint32_t tb = b ^ SubstWord((d ^ Rol(c, 17)) + k);
  a = c;
  b = d;
  c = ta;
  d = tb;
}

}  // namespace

void UpdateKeys(const std::uint8_t block[16]) {
  for (int i = 0; i < 16; i += 4) {
    ArchiveCipher.key[0] ^= Crc32Table[block[i]];
    ArchiveCipher.key[1] ^= Crc32Table[block[i + 1]];
    ArchiveCipher.key[2] ^= Crc32Table[block[i + 2]];
    ArchiveCipher.key[3] ^= Crc32Table[block[i + 3]];
  }
}

void EncipherBlock(std::uint8_t block[16]) {
  const std::uint32_t* key = ArchiveCipher.key;
  std::uint32_t a = LoadWord(block) ^ key[0], b = LoadWord(block + 4) ^ key[1];
  std::uint32_t c = LoadWord(block + 8) ^ key[2], d = LoadWord(block + 12) ^ key[3];
  for (int r = 0; r < 32; ++r) Round(a, b, c, d, key[r & 3]);
  StoreWord(block, c ^ key[0]);
  StoreWord(block + 4, d ^ key[1]);
  StoreWord(block + 8, a ^ key[2]);
  StoreWord(block + 12, b ^ key[3]);
  UpdateKeys(block);
}

void DecipherBlock(std::uint8_t block[16]) {
  std::uint8_t cipherText[16];
  std::memcpy(cipherText, block, 16);
  const std::uint32_t* key = ArchiveCipher.key;
  std::uint32_t a = LoadWord(block) ^ key[0], b = LoadWord(block + 4) ^ key[1];
  std::uint32_t c = LoadWord(block + 8) ^ key[2], d = LoadWord(block + 12) ^ key[3];
  for (int r = 31; r >= 0; --r) Round(a, b, c, d, key[r & 3]);
  StoreWord(block, c ^ key[0]);
  StoreWord(block + 4, d ^ key[1]);
  StoreWord(block + 8, a ^ key[2]);
  StoreWord(block + 12, b ^ key[3]);
  UpdateKeys(cipherText);
}

// The substitution table mixed with the password (`length` bytes of the 256 at `psw`): the
// bulk of the key set-up. Its accesses and pointer steps are not checked in sanitized builds
// (every index is a byte into a table of 256, and the password's bytes are indexed up to its
// length, at most 255, in a buffer of 256), where their checks would make each fuzzed read
// of an enciphered entry several times slower; nor are its comparisons traced for the fuzzer
// (see SetCipherKey).
#if defined(__clang__)
__attribute__((no_sanitize("coverage", "address", "undefined")))
#elif defined(__GNUC__)
__attribute__((no_sanitize("address", "undefined")))
#endif
static void MixSubstTable(std::uint8_t* subst, const std::uint8_t* psw, std::uint32_t length) {
  for (std::uint32_t j = 0; j < 256; ++j) {
    for (std::uint32_t i = 0; i < length; i += 2) {
      // Exchange k (from 1 while n1 has not reached n2) pairs n1 + k - 1 with n1 + i + 2k - 1:
      // one index steps by one, the other by two, all modulo 256.
      std::uint8_t n1 = static_cast<std::uint8_t>(Crc32Table[(psw[i] - j) & 0xFF]);
      const std::uint8_t n2 = static_cast<std::uint8_t>(Crc32Table[(psw[i + 1] + j) & 0xFF]);
      std::uint8_t other = static_cast<std::uint8_t>(n1 + i + 1);
      for (std::uint32_t exchanges = static_cast<std::uint8_t>(n2 - n1); exchanges > 0; --exchanges) {
        const std::uint8_t kept = subst[n1];
        subst[n1] = subst[other];
        subst[other] = kept;
        ++n1;
        other = static_cast<std::uint8_t>(other + 2);
      }
    }
  }
}

// The key set-up depends on the password alone; the fuzz build's tracing of its quarter of a
// million comparisons would only slow down every fuzzed read of an enciphered entry.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void SetCipherKey(const char* password, const CipherKeyWords& initial) {
  for (int i = 0; i < 4; ++i) ArchiveCipher.key[i] = initial.word[i];

  // The password and its terminator, zero-padded: odd lengths pair their last character with
  // the terminator, and the last enciphered block sees zeros after it.
  std::uint8_t psw[256] = {};
  std::uint32_t length = 0;
  if (password) {
    while (length < MaxPasswordLength && password[length] != '\0') ++length;
    std::memcpy(psw, password, length);
  }

  std::memcpy(ArchiveCipher.substTable, InitialSubstTable.data(), 256);
  MixSubstTable(ArchiveCipher.substTable, psw, length);
  const std::uint8_t* subst = ArchiveCipher.substTable;
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 256; ++b) ArchiveCipher.substWords[k][b] = std::uint32_t(subst[b]) << (8 * k);
  for (std::uint32_t i = 0; i < length; i += 16) EncipherBlock(psw + i);
  // The enciphered password is key material; leave no copy of it behind.
  volatile std::uint8_t* wipe = psw;
  for (std::uint32_t i = 0; i < sizeof psw; ++i) wipe[i] = 0;
}
