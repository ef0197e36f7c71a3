/*
 * Writes small archives with WriteArchive and checks the results with ParseStrictly and ReadBack.
 * It covers per-entry header fields and CRCs, the solid flag on entries after the first, the
 * alternative marker, byte-identical output across runs, and rejection of inputs that must fail
 * with a message. Write records a failed write as a test failure but still returns whatever bytes
 * came out.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "parsed_headers.h"
#include "sample_data.h"

namespace {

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
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i].name, entries[i].name);
    EXPECT_EQ(files[i].unpSize, entries[i].data.size());
    EXPECT_EQ(files[i].crc, Crc32Of(entries[i].data.data(), entries[i].data.size()));
    EXPECT_EQ(files[i].unpVer, 20);
    EXPECT_EQ(files[i].method, 0x35);  // the noise and the empty entry stay in the chain
    EXPECT_EQ(files[i].host, 3u);
    EXPECT_EQ(files[i].flags & 0x80E4, 0x8084u);  // data follows, enciphered, 1 MiB window
    // The first entry has no predecessor, so bit 0x10 is clear on it and set on each later entry.
    EXPECT_EQ(files[i].flags & 0x0010, i == 0 ? 0u : 0x10u);
    // With a password, every packed size is a whole number of 16-byte blocks, and the empty entry
    // packs to zero bytes.
    EXPECT_EQ(files[i].packSize % 16, 0u);
  }
  EXPECT_EQ(files[2].packSize, 0u);
  // DOS time packs year-1980, month, day, hour, minute and seconds/2. Here 2026 becomes 46, and 59
  // seconds becomes 29.
  EXPECT_EQ(files[0].time, (46u << 25) | (12u << 21) | (12u << 16) | (15u << 11) | (42u << 5) | 29u);
  EXPECT_EQ(files[0].attributes, 0100644u);
}

TEST(WriterContainer, SolidFlagMarksOnlyEntriesThatContinueTheWindow) {
  std::vector<WriterEntry> entries(4);
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    entries[static_cast<std::size_t>(i)].name = names[i];
    // Entry 0 is noise, yet all four entries keep method 0x33.
    entries[static_cast<std::size_t>(i)].data = i == 0 ? NoiseBytes(500, 1) : TextLike(3000, i);
  }
  WriterOptions options;
  options.level = 3;
  options.solid = true;
  bool solid = false;
  const auto files = ParseStrictly(Write(entries, options), solid);
  ASSERT_EQ(files.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(files[i].method, 0x33);
    EXPECT_EQ(files[i].flags & 0x10, i == 0 ? 0u : 0x10u);
  }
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
  // The lookup uses an upper-case name, so x.txt is found only if names compare without regard to
  // case.
  ASSERT_TRUE(ReadBack(SaveArchive(archive), "X.TXT", nullptr, out));
  EXPECT_EQ(out, entries[0].data);
}

TEST(WriterContainer, OutputIsTheSameEveryTime) {
  const std::vector<WriterEntry> entries = {{"a", Pcm16(5000, 2, 1)}, {"b", TextLike(9000, 2)}};
  WriterOptions options;
  options.level = 5;
  options.solid = true;
  options.password = "same";
  // A password is set, so the enciphered bytes must also repeat exactly.
  EXPECT_EQ(Write(entries, options), Write(entries, options));
}

TEST(WriterContainer, RefusesWhatNoReaderCouldTellApart) {
  struct Bad {
    std::vector<std::string> names;
    std::string password;
    int level;
  };
  // None of these entries has any data, so only the names, the password or the level can make the
  // write fail. Each case must also leave a non-empty error message.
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
    // c.names[0] identifies the case that was accepted.
    EXPECT_FALSE(WriteArchive(entries, options, out, error)) << c.names[0];
    EXPECT_FALSE(error.empty());
  }
}
