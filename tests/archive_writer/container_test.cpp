#include <gtest/gtest.h>

#include <cstring>

#include "archive/crc32.h"
#include "sample_data.h"

namespace {

std::uint32_t Get16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }
std::uint32_t Crc32Of(const std::uint8_t* p, std::size_t n) {
  return ~Crc32Update(0xFFFFFFFFu, p, static_cast<std::uint32_t>(n));
}

struct ParsedFile {
  std::uint32_t flags, packSize, unpSize, host, crc, time, attributes;
  std::uint8_t unpVer, method;
  std::string name;
};

// Walks the archive as a strict reader would, checking every header CRC on the way.
std::vector<ParsedFile> ParseStrictly(const Bytes& a, bool& solid) {
  std::vector<ParsedFile> files;
  EXPECT_GE(a.size(), 20u);
  EXPECT_EQ(Get16(a, 7 + 0), Crc32Of(&a[9], 11) & 0xFFFF) << "main header CRC";
  EXPECT_EQ(a[9], 0x73);
  EXPECT_EQ(Get16(a, 12), 13u);
  solid = (Get16(a, 10) & 0x0008) != 0;
  std::size_t at = 20;
  while (at < a.size()) {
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
    EXPECT_EQ(Get16(a, at), Crc32Of(&a[at + 2], headSize - 2) & 0xFFFF) << "file header CRC";
    f.name.assign(reinterpret_cast<const char*>(&a[at + 32]), nameSize);
    files.push_back(f);
    at += headSize + f.packSize;
  }
  EXPECT_EQ(at, a.size());
  return files;
}

Bytes Write(const std::vector<WriterEntry>& entries, const WriterOptions& options) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(WriteArchive(entries, options, out, error)) << error;
  return out;
}

}  // namespace

TEST(WriterContainer, HeadersCarryTheFieldsAndCrcsStrictReadersCheck) {
  std::vector<WriterEntry> entries(3);
  entries[0].name = "dir/text.txt";
  entries[0].data = TextLike(5000, 1);
  entries[0].dosTime = DosTime(2026, 12, 12, 15, 42, 59);
  entries[0].attributes = 0100644;
  entries[1].name = "noise.bin";
  entries[1].data = NoiseBytes(1000, 2);
  entries[2].name = "empty";
  WriterOptions options;
  options.level = 5;
  options.solid = true;
  options.password = "pw";
  const Bytes archive = Write(entries, options);
  ASSERT_EQ(std::memcmp(archive.data(), "Rar!\x1a\x07\x00", 7), 0);
  bool solid = false;
  const auto files = ParseStrictly(archive, solid);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(solid);
  const std::uint32_t expectedMethod[3] = {0x35, 0x30, 0x30};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i].name, entries[i].name);
    EXPECT_EQ(files[i].unpSize, entries[i].data.size());
    EXPECT_EQ(files[i].crc, Crc32Of(entries[i].data.data(), entries[i].data.size()));
    EXPECT_EQ(files[i].unpVer, 20);
    EXPECT_EQ(files[i].method, expectedMethod[i]);
    EXPECT_EQ(files[i].host, 3u);
    EXPECT_EQ(files[i].flags & 0x80E4, 0x8084u);  // data follows, enciphered, 1 MiB window
    EXPECT_EQ(files[i].flags & 0x0010, 0u);       // nothing before them to continue
    EXPECT_EQ(files[i].packSize % 16, 0u);
  }
  EXPECT_EQ(files[1].packSize, 1008u);
  EXPECT_EQ(files[2].packSize, 0u);
  EXPECT_EQ(files[0].time, (46u << 25) | (12u << 21) | (12u << 16) | (15u << 11) | (42u << 5) | 29u);
  EXPECT_EQ(files[0].attributes, 0100644u);
}

TEST(WriterContainer, SolidFlagMarksOnlyEntriesThatContinueTheWindow) {
  std::vector<WriterEntry> entries(4);
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    entries[static_cast<std::size_t>(i)].name = names[i];
    entries[static_cast<std::size_t>(i)].data = i == 0 ? NoiseBytes(500, 1) : TextLike(3000, i);
  }
  WriterOptions options;
  options.level = 3;
  options.solid = true;
  bool solid = false;
  const auto files = ParseStrictly(Write(entries, options), solid);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].method, 0x30);  // stored: outside the chain
  EXPECT_EQ(files[1].flags & 0x10, 0u);
  EXPECT_EQ(files[2].flags & 0x10, 0x10u);
  EXPECT_EQ(files[3].flags & 0x10, 0x10u);
}

TEST(WriterContainer, AlternativeMarkerIsReadable) {
  std::vector<WriterEntry> entries(1);
  entries[0].name = "x.txt";
  entries[0].data = TextLike(3000, 4);
  WriterOptions options;
  options.altMarker = true;
  const Bytes archive = Write(entries, options);
  ASSERT_EQ(std::memcmp(archive.data(), "Kemrod!", 7), 0);
  Bytes out;
  ASSERT_TRUE(ReadBack(SaveArchive(archive), "X.TXT", nullptr, out));
  EXPECT_EQ(out, entries[0].data);
}

TEST(WriterContainer, OutputIsTheSameEveryTime) {
  std::vector<WriterEntry> entries(2);
  entries[0].name = "a";
  entries[0].data = Pcm16(5000, 2, 1);
  entries[1].name = "b";
  entries[1].data = TextLike(9000, 2);
  WriterOptions options;
  options.level = 5;
  options.solid = true;
  options.password = "same";
  EXPECT_EQ(Write(entries, options), Write(entries, options));
}

TEST(WriterContainer, RefusesWhatNoReaderCouldTellApart) {
  struct Bad {
    std::vector<std::string> names;
    std::string password;
    int level;
  };
  const Bad cases[] = {
      {{"a/b.txt", "A\\B.TXT"}, "", 3},   // the reader would find the first one for both
      {{""}, "", 3},
      {{std::string(260, 'n')}, "", 3},  // longer than the reader keeps
      {{"ok"}, std::string(256, 'p'), 3},
      {{"ok"}, "", 6},
  };
  for (const Bad& c : cases) {
    std::vector<WriterEntry> entries;
    for (const std::string& n : c.names) {
      entries.emplace_back();
      entries.back().name = n;
    }
    WriterOptions options;
    options.password = c.password;
    options.level = c.level;
    Bytes out;
    std::string error;
    EXPECT_FALSE(WriteArchive(entries, options, out, error)) << c.names[0];
    EXPECT_FALSE(error.empty());
  }
}
