/*
 * Writes fixed sets of entries under a table of level, solid, password, multimedia and key-word
 * settings, then reads each entry back from the saved archive and checks it byte for byte along
 * with what WrittenEntry reports. Every table row runs as its own parameterised test.
 * WriteAndCheck repeats the write and read for the WriterModes tests, which then inspect the
 * writer's choices: channel counts found, table sets per entry, and stored versus compressed
 * entries in and out of a solid chain.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sample_data.h"

namespace {

WriterEntry Entry(std::string name, Bytes data) {
  WriterEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

// One parameter row. entries is called anew for each test, so every run builds its own data. A
// null password means none, and standardKeys picks StandardKeyWords over ShowKeyWords.
struct RoundTripCase {
  const char* label;
  std::function<std::vector<WriterEntry>()> entries;
  int level;
  bool solid;
  const char* password;
  MultimediaChoice multimedia;
  bool standardKeys;
};

std::vector<WriterEntry> TextAndBinary() {
  // Names use both path separators, and the set holds an empty entry and a one-byte entry beside
  // 40000 bytes of text and a blob of noise followed by copies of its first 700 bytes.
  return {Entry("doc/readme.txt", TextLike(40000, 1)), Entry("bin\\blob.bin", [] {
            Bytes b = NoiseBytes(3000, 2);
            for (int i = 0; i < 20; ++i) b.insert(b.end(), b.begin(), b.begin() + 700);
            return b;
          }()),
          Entry("empty", {}), Entry("tiny", {'x'})};
}

std::vector<WriterEntry> ManySmall() {
  std::vector<WriterEntry> out;
  for (int i = 0; i < 150; ++i)
    out.push_back(Entry("small" + std::to_string(i), TextLike(20 + i * 7 % 400, i + 1)));
  return out;
}

std::vector<WriterEntry> BeyondTheWindow() {
  // Larger than the 1 MiB window, with repeats both near and far.
  Bytes big = TextLike(700000, 3);
  const Bytes noise = NoiseBytes(500000, 4);
  big.insert(big.end(), noise.begin(), noise.end());
  // The entry totals 2000000 bytes, and the copy placed at 1200000 starts with bytes from 100000,
  // which is 1100000 back.
  big.insert(big.end(), big.begin() + 100000, big.begin() + 900000);
  return {Entry("big.bin", big), Entry("after.txt", TextLike(300000, 5))};
}

std::vector<WriterEntry> MixedModes() {
  // Text alternates with 8-bit samples of 1 and 3 channels, 16-bit stereo and noise, so the mode
  // changes from entry to entry.
  return {Entry("a.txt", TextLike(30000, 6)), Entry("mono8.raw", Pcm8(30000, 1, 1)),
          Entry("b.txt", TextLike(30000, 7)), Entry("stereo16.raw", Pcm16(20000, 2, 2)),
          Entry("tri8.raw", Pcm8(20000, 3, 3)), Entry("noise", NoiseBytes(5000, 8)),
          Entry("c.txt", TextLike(8000, 9))};
}

std::vector<WriterEntry> ChangingStatistics() {
  // Text, then bytes of a different alphabet, then text again: new tables pay mid-entry.
  Bytes data = TextLike(120000, 10);
  // The middle phase uses only 61 byte values from 0x80 up, none of which the ASCII text uses. The
  // entry totals 360000 bytes.
  for (int i = 0; i < 120000; ++i) data.push_back(static_cast<std::uint8_t>(0x80 + (i * 7919) % 61));
  const Bytes tail = TextLike(120000, 11);
  data.insert(data.end(), tail.begin(), tail.end());
  return {Entry("phases.bin", data), Entry("more.txt", TextLike(5000, 12))};
}

const RoundTripCase kCases[] = {
    {"stored", TextAndBinary, 0, false, nullptr, MultimediaChoice::Automatic, false},
    {"m1", TextAndBinary, 1, false, nullptr, MultimediaChoice::Automatic, false},
    {"m2 solid", TextAndBinary, 2, true, nullptr, MultimediaChoice::Automatic, false},
    {"m3 enciphered", TextAndBinary, 3, false, "secret", MultimediaChoice::Automatic, false},
    {"m4 solid enciphered", TextAndBinary, 4, true, "pw", MultimediaChoice::Automatic, false},
    {"m5 standard keys", TextAndBinary, 5, true, "password", MultimediaChoice::Automatic, true},
    {"stored enciphered", TextAndBinary, 0, true, "seventeen chars!!", MultimediaChoice::Never, false},
    {"many small solid", ManySmall, 5, true, "k", MultimediaChoice::Automatic, false},
    {"beyond window solid", BeyondTheWindow, 3, true, nullptr, MultimediaChoice::Never, false},
    {"beyond window", BeyondTheWindow, 2, false, "x", MultimediaChoice::Never, false},
    {"mixed modes solid", MixedModes, 5, true, "show", MultimediaChoice::Automatic, false},
    {"mixed modes", MixedModes, 3, false, nullptr, MultimediaChoice::Automatic, false},
    {"forced multimedia solid", MixedModes, 3, true, "s", MultimediaChoice::Always, false},
    {"no multimedia", MixedModes, 5, false, nullptr, MultimediaChoice::Never, false},
    {"table switches", ChangingStatistics, 5, true, "t", MultimediaChoice::Never, false},
};

class WriterRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(WriterRoundTrip, EveryEntryComesBackWhole) {
  const RoundTripCase& c = GetParam();
  const std::vector<WriterEntry> entries = c.entries();
  WriterOptions options;
  options.level = c.level;
  options.solid = c.solid;
  // A null password becomes an empty string for the writer, while ReadBack below receives the raw
  // pointer.
  options.password = c.password ? c.password : "";
  options.multimedia = c.multimedia;
  options.keyWords = c.standardKeys ? StandardKeyWords : ShowKeyWords;
  Bytes archive;
  std::string error;
  std::vector<WrittenEntry> written;
  // The checks below index written like entries.
  ASSERT_TRUE(WriteArchive(entries, options, archive, error, &written)) << error;
  const std::string path = SaveArchive(archive);
  // Last entry first: in a solid archive every earlier entry is decoded on the way.
  for (std::size_t i = entries.size(); i-- > 0;) {
    Bytes out;
    ASSERT_TRUE(ReadBack(path, entries[i].name, c.password, out, options.keyWords))
        << entries[i].name << ": " << ArchiveErrorText(ArchiveFailure());
    ASSERT_EQ(out, entries[i].data) << entries[i].name;
    // A byte cannot shrink, so it is stored, except inside a solid chain.
    if (c.level == 0 || (!c.solid && entries[i].data.size() < 2)) {
      EXPECT_TRUE(written[i].stored);
    }
    if (c.multimedia == MultimediaChoice::Never) {
      EXPECT_EQ(written[i].audioChannels, 0);
    }
  }
  // The last entry is read with a password that matches none in the table, and that read must
  // fail.
  if (c.password) {
    Bytes out;
    EXPECT_FALSE(ReadBack(path, entries.back().name, "wrong", out, options.keyWords));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                           // Test names allow only letters, digits and underscores, so the spaces
                           // in labels become underscores; the labels hold no other characters.
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// Uses EXPECT because gtest's ASSERT macros work only in functions that return void, so a failed
// write still returns whatever written holds. The reads use ReadBack's default key words.
std::vector<WrittenEntry> WriteAndCheck(const std::vector<WriterEntry>& entries,
                                        const WriterOptions& options) {
  Bytes archive;
  std::string error;
  std::vector<WrittenEntry> written;
  EXPECT_TRUE(WriteArchive(entries, options, archive, error, &written)) << error;
  const std::string path = SaveArchive(archive);
  for (const WriterEntry& e : entries) {
    Bytes out;
    EXPECT_TRUE(ReadBack(path, e.name, options.password.c_str(), out)) << e.name;
    EXPECT_EQ(out, e.data) << e.name;
  }
  return written;
}

}  // namespace

TEST(WriterModes, AutomaticChoiceFindsTheChannelCountOfInterleavedSamples) {
  std::vector<WriterEntry> entries;
  // Channel counts 1..4, each seeded with its count, followed by text that must get no audio mode.
  for (int channels = 1; channels <= 4; ++channels)
    entries.push_back(Entry("pcm" + std::to_string(channels), Pcm8(12000, channels, channels)));
  entries.push_back(Entry("text", TextLike(50000, 1)));
  WriterOptions options;
  options.level = 5;
  options.solid = true;
  const auto written = WriteAndCheck(entries, options);
  for (int channels = 1; channels <= 4; ++channels)
    EXPECT_EQ(written[static_cast<std::size_t>(channels - 1)].audioChannels, channels);
  EXPECT_EQ(written[4].audioChannels, 0);
}

TEST(WriterModes, StatisticsChangesGetNewTablesWithinAnEntry) {
  WriterOptions options;
  options.level = 5;
  // Not solid: phases.bin must get at least two table sets as its contents switch from text to
  // high bytes and back.
  const auto written = WriteAndCheck(ChangingStatistics(), options);
  EXPECT_GE(written[0].tableSets, 2);
}

TEST(WriterModes, IncompressibleEntriesAreStoredAloneButStayInTheSolidChain) {
  const std::vector<WriterEntry> entries = {Entry("a.txt", TextLike(20000, 1)),
                                            Entry("noise", NoiseBytes(20000, 2)),
                                            Entry("b.txt", TextLike(20000, 1))};
  WriterOptions options;
  options.level = 5;
  options.password = "p";
  // Not solid, so the noise entry alone is stored.
  EXPECT_TRUE(WriteAndCheck(entries, options)[1].stored);

  // Same entries and password, now solid: every entry with data is compressed, so the chain stays
  // unbroken.
  options.solid = true;
  const auto written = WriteAndCheck(entries, options);
  EXPECT_FALSE(written[0].stored);
  EXPECT_FALSE(written[1].stored);
  EXPECT_FALSE(written[2].stored);
  // Coded as literals, the noise costs only its tables and a few bytes more.
  EXPECT_LT(written[1].packSize, 20000u + 400u);
  // b.txt repeats a.txt: the solid window makes it nearly free.
  EXPECT_LT(written[2].packSize, 200u);
}
