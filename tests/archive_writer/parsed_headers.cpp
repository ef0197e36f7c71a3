/*
 * Walks a written archive header by header, checking every stored header CRC and size field on the
 * way, and returns each file header's fields plus the main header's solid flag. Each header keeps
 * the low 16 bits of a CRC-32 over its own bytes from offset 2 onward, which Crc32Of computes.
 */
#include "parsed_headers.h"

#include <gtest/gtest.h>

#include "archive/crc32.h"

namespace {

std::uint32_t Get16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

std::uint32_t Crc32Of(const std::uint8_t* bytes, std::size_t count) {
  return ~Crc32Update(0xFFFFFFFFu, bytes, static_cast<std::uint32_t>(count));
}

std::vector<ParsedFile> ParseStrictly(const Bytes& a, bool& solid) {
  std::vector<ParsedFile> files;
  solid = false;
  EXPECT_GE(a.size(), 20u);
  if (a.size() < 20) return files;
  EXPECT_EQ(Get16(a, 7 + 0), Crc32Of(&a[9], 11) & 0xFFFF) << "main header CRC";
  EXPECT_EQ(a[9], 0x73);
  EXPECT_EQ(Get16(a, 12), 13u);
  solid = (Get16(a, 10) & 0x0008) != 0;
  std::size_t at = 20;
  // A file header has 32 fixed bytes and then the name, and its packed data follows. For example,
  // a 5-byte name with packSize 100 moves at on by 37 + 100 = 137.
  while (at + 32 <= a.size()) {
    EXPECT_EQ(a[at + 2], 0x74);
    const std::uint32_t headSize = Get16(a, at + 5);
    ParsedFile f{};
    f.flags = Get16(a, at + 3);
    f.packSize = Get32(a, at + 7);
    f.unpSize = Get32(a, at + 11);
    f.host = a[at + 15];
    f.crc = Get32(a, at + 16);
    f.time = Get32(a, at + 20);
    f.unpVer = a[at + 24];
    f.method = a[at + 25];
    const std::uint32_t nameSize = Get16(a, at + 26);
    f.attributes = Get32(a, at + 28);
    EXPECT_EQ(headSize, 32 + nameSize);
    // Stops before a name or CRC range that would run past the end of the archive.
    if (headSize != 32 + nameSize || at + headSize > a.size()) break;
    EXPECT_EQ(Get16(a, at), Crc32Of(&a[at + 2], headSize - 2) & 0xFFFF) << "file header CRC";
    f.name.assign(reinterpret_cast<const char*>(&a[at + 32]), nameSize);
    files.push_back(f);
    at += headSize + f.packSize;
  }
  EXPECT_EQ(at, a.size());
  return files;
}
