/*
 * Tests CRC-32 and the block cipher. The CRC routines are checked against known check values and
 * against a bytewise loop over Crc32Table, for every length, split, start alignment and running
 * value, covering the fast and the sliced paths. The cipher is checked for several things:
 * deciphering with the same password and key words undoes enciphering, the key words advance after
 * each block, and both the password and the initial key words change the output. The substitution
 * table must stay a permutation of 0..255. Every cipher test starts with SetCipherKey because the
 * block calls read and advance shared state that it resets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "archive/cipher.h"
#include "archive/crc32.h"

namespace {

TEST(Crc32, MatchesThePublishedCheckValues) {
  struct Case {
    std::string text;
    std::uint32_t crc;
  };
  const Case cases[] = {{"", 0x00000000u},
                        {"123456789", 0xCBF43926u},
                        {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  // The running value starts at 0xFFFFFFFF and the result is complemented, so the empty text gives
  // 0.
  for (const Case& c : cases)
    EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, c.text.data(), std::uint32_t(c.text.size())), c.crc) << c.text;
  // An update over zero bytes must return its starting value unchanged.
  EXPECT_EQ(Crc32Update(0x12345678u, "", 0), 0x12345678u);
}

// Eight bytes at a time must give what the plain byte-at-a-time rule gives, for every length
// and split.
TEST(Crc32, AgreesWithTheBytewiseRule) {
  std::string text;
  for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>(i * 37 + 11));
  for (std::uint32_t length = 0; length <= text.size(); ++length) {
    std::uint32_t expected = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < length; ++i)
      expected = Crc32Table[(expected ^ std::uint8_t(text[i])) & 0xFF] ^ (expected >> 8);
    EXPECT_EQ(Crc32Update(0xFFFFFFFFu, text.data(), length), expected) << length;
    // A split at length / 3 turns 100 into 33 plus 67. Feeding the first result into the second
    // call must match one pass, so the running value carries all the state.
    const std::uint32_t split = length / 3;
    EXPECT_EQ(Crc32Update(Crc32Update(0xFFFFFFFFu, text.data(), split), text.data() + split, length - split),
              expected) << length;
  }
}

// The fast CRC (on x86-64 folded for runs of 64 bytes and more where the processor has
// carry-less multiplication, on AArch64 the CRC32 instructions) and the sliced one against
// the bytewise rule: every length up to a few
// folding steps past the 64-byte start, with every alignment of the start, from running
// values other than the initial one, and one run longer than a window.
TEST(Crc32, FoldedAndSlicedAgreeWithTheBytewiseRuleAtEveryLengthAndAlignment) {
  std::vector<std::uint8_t> bytes(1u << 21);
  std::uint32_t seed = 12345;
  // The 2^21 bytes come from a linear congruential step, keeping bits 23 and up of each value.
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 23);
  auto bytewise = [](std::uint32_t value, const std::uint8_t* p, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) value = Crc32Table[(value ^ p[i]) & 0xFF] ^ (value >> 8);
    return value;
  };
  // The test runs 16 start offsets, 401 lengths and 3 starting values. Lengths up to 400 go
  // several 64-byte steps past where the fast path begins.
  for (std::uint32_t offset = 0; offset < 16; ++offset) {
    for (std::uint32_t length = 0; length <= 400; ++length) {
      const std::uint8_t* p = bytes.data() + offset;
      // Starting from 0 and from a length-dependent value checks that the fast paths accept any
      // running value, not only the initial one.
      for (std::uint32_t start : {0xFFFFFFFFu, 0x0u, 0x9E3779B9u * (length + 1)}) {
        const std::uint32_t expected = bytewise(start, p, length);
        ASSERT_EQ(Crc32Update(start, p, length), expected) << "offset " << offset << ", length " << length;
        ASSERT_EQ(Crc32UpdateBySlices(start, p, length), expected) << "offset " << offset << ", length " << length;
      }
    }
  }
  // The run starts at byte 3 and is 2^21 - 5 long, so it ends 2 bytes before the buffer's end,
  // leaving both ends unaligned.
  const std::uint32_t whole = static_cast<std::uint32_t>(bytes.size()) - 5;
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, bytes.data() + 3, whole), bytewise(0xFFFFFFFFu, bytes.data() + 3, whole));
}

using Block = std::array<std::uint8_t, 16>;

Block SampleBlock() {
  Block b;
  for (int i = 0; i < 16; ++i) b[i] = std::uint8_t(i * 17 + 3);
  return b;
}

TEST(Cipher, DeciphersWhatItEnciphered) {
  for (const char* password : {"p", "password", "0123456789abcdef", "0123456789abcdefg"}) {
    for (const CipherKeyWords& keys : {ShowKeyWords, StandardKeyWords}) {
      // Three blocks are enciphered in a row. SetCipherKey is called again before deciphering,
      // because the key words have advanced by then.
      Block blocks[3] = {SampleBlock(), SampleBlock(), SampleBlock()};
      SetCipherKey(password, keys);
      for (Block& b : blocks) EncipherBlock(b.data());
      EXPECT_NE(blocks[0], SampleBlock());
      EXPECT_NE(blocks[0], blocks[1]) << "keys advance after every block";
      SetCipherKey(password, keys);
      for (Block& b : blocks) DecipherBlock(b.data());
      for (const Block& b : blocks) EXPECT_EQ(b, SampleBlock()) << password;
    }
  }
}

TEST(Cipher, KeyWordsAdvanceBetweenBlocks) {
  SetCipherKey("password");
  Block first = SampleBlock(), second = SampleBlock();
  // The same input deciphered twice gives different output, since the key words change after the
  // first block.
  DecipherBlock(first.data());
  DecipherBlock(second.data());
  EXPECT_NE(first, second);
}

TEST(Cipher, InitialKeyWordsAndPasswordsChangeTheResult) {
  auto encipher = [](const char* password, const CipherKeyWords& keys) {
    Block b = SampleBlock();
    SetCipherKey(password, keys);
    EncipherBlock(b.data());
    return b;
  };
  EXPECT_NE(encipher("password", ShowKeyWords), encipher("password", StandardKeyWords));
  EXPECT_NE(encipher("password", ShowKeyWords), encipher("passwore", ShowKeyWords));
  // The same password and key words give the same block every time, so SetCipherKey fully resets
  // the state between calls.
  EXPECT_EQ(encipher("password", ShowKeyWords), encipher("password", ShowKeyWords));
}

TEST(Cipher, SubstitutionStaysAPermutation) {
  const std::string longest(300, 'x');
  for (const char* password : {"", "a", "password", longest.c_str()}) {
    SetCipherKey(password);
    std::array<std::uint8_t, 256> sorted;
    std::memcpy(sorted.data(), ArchiveCipher.substTable, 256);
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the table must equal 0..255, which holds only if every value appears exactly once.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i) << password;
  }
  SetCipherKey("");
  // With an empty password the table is left equal to InitialSubstTable.
  EXPECT_EQ(0, std::memcmp(ArchiveCipher.substTable, InitialSubstTable.data(), 256));
}

}  // namespace
