// Reads that continue the solid stream of the previous read of the same archive: every read
// of a sequence must give what a read in a fresh process gives (bytes, success, failure),
// whatever came before it: reads ahead and behind, the same entry twice, failures, another
// password, another archive, and a file that changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "archive/archive_state.h"
#include "archive/read_continuation.h"
#include "archive/reader.h"
#include "archive/writer.h"
#include "tests/archive/archive_builder.h"
#include "tests/archive/stream_builder.h"

namespace {

struct Outcome {
  int ok;
  Bytes data;
  ArchiveError error;
  bool operator==(const Outcome&) const = default;
};

struct ReadStep {
  std::string name;
  const char* password;
};

Outcome ReadOnce(const std::string& path, const ReadStep& step) {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  Outcome o{};
  o.ok = ReadArchiveEntry(&data, &size, step.name.c_str(), path.c_str(), step.password);
  o.error = ArchiveFailure();
  if (data) o.data.assign(data, data + size);
  std::free(data);
  return o;
}

// Each step of the sequence, read as it comes, against the same step read from scratch.
void ExpectSequenceAsFresh(const std::string& path, const std::vector<ReadStep>& steps) {
  std::vector<Outcome> fresh;
  for (const ReadStep& step : steps) {
    ReleaseArchiveReader();
    fresh.push_back(ReadOnce(path, step));
  }
  ReleaseArchiveReader();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Outcome o = ReadOnce(path, steps[i]);
    EXPECT_TRUE(o == fresh[i]) << "step " << i << " (" << steps[i].name << "): ok " << o.ok << " vs "
                               << fresh[i].ok << ", " << ArchiveErrorText(o.error) << " vs "
                               << ArchiveErrorText(fresh[i].error);
  }
  ReleaseArchiveReader();
}

Bytes Text(unsigned seed, std::size_t size) {
  static const char* words[] = {"sphere ", "light ", "banner ", "matrix ", "the ", "cyborg ", "tunnel "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const std::string w = words[rng() % 7];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(size);
  return out;
}

Bytes Pcm(std::size_t frames) {
  Bytes out;
  for (std::size_t i = 0; i < frames; ++i) {
    const int v = static_cast<int>(9000 * std::sin(static_cast<double>(i) * 0.03));
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

Bytes Noise(unsigned seed, std::size_t size) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

Bytes SolidArchive(const std::string& password, unsigned seed = 1) {
  WriterOptions options;
  options.solid = true;
  options.password = password;
  const std::vector<WriterEntry> entries = {
      {"a.txt", Text(seed, 20000)},      {"b.bin", Noise(seed, 3000)}, {"c.pcm", Pcm(15000)},
      {"d.txt", Text(seed + 1, 70000)}, {"empty", {}},                {"e.txt", Text(seed + 2, 9000)}};
  Bytes archive;
  std::string error;
  EXPECT_TRUE(WriteArchive(entries, options, archive, error)) << error;
  return archive;
}

const std::vector<std::string> Names = {"a.txt", "b.bin", "c.pcm", "d.txt", "empty", "e.txt"};

std::vector<ReadStep> Steps(std::initializer_list<const char*> names, const char* password) {
  std::vector<ReadStep> steps;
  for (const char* n : names) steps.push_back({n, password});
  return steps;
}

TEST(ContinuedRead, SequencesReadAsFreshReads) {
  for (const char* password : {static_cast<const char*>(nullptr), "t51608kqw3zhrnv"}) {
    SCOPED_TRACE(password ? "enciphered" : "plain");
    const TempFile file(SolidArchive(password ? password : ""));
    const std::vector<std::vector<ReadStep>> sequences = {
        Steps({"a.txt", "b.bin", "c.pcm", "d.txt", "empty", "e.txt"}, password),  // in stream order
        Steps({"e.txt", "d.txt", "c.pcm", "b.bin", "a.txt"}, password),           // backwards
        Steps({"b.bin", "b.bin", "d.txt", "D.TXT", "e.txt"}, password),           // the same entry twice
        Steps({"a.txt", "missing", "c.pcm", "d.txt"}, password),                   // after a failure
        Steps({"b.bin", "e.txt", "c.pcm", "e.txt"}, password),                     // behind, then ahead
    };
    for (const auto& steps : sequences) ExpectSequenceAsFresh(file.path(), steps);
  }
}

TEST(ContinuedRead, PasswordsThatDifferFromTheEarlierRead) {
  const char* right = "t51608kqw3zhrnv";
  const TempFile file(SolidArchive(right));
  ExpectSequenceAsFresh(file.path(), {{"a.txt", right}, {"c.pcm", "wrong"}, {"d.txt", right},
                                      {"e.txt", nullptr}, {"e.txt", right}});
  ExpectSequenceAsFresh(file.path(), {{"a.txt", nullptr}, {"b.bin", right}, {"c.pcm", nullptr}});
}

// Two enciphered entries followed by one that is not: after the first two were deciphered,
// a read of the third without the password must fail as a fresh one does, since its window
// then holds what the enciphered bytes decode to undeciphered.
TEST(ContinuedRead, PlainEntryAfterEncipheredOnes) {
  const char* password = "letmein";
  // What a match appends to the bytes before it, byte by byte as the window does it.
  auto copied = [](const Bytes& history, std::size_t length, std::size_t distance) {
    Bytes all = history;
    for (std::size_t i = 0; i < length; ++i) all.push_back(all[all.size() - distance]);
    return Bytes(all.end() - static_cast<std::ptrdiff_t>(length), all.end());
  };
  const Bytes first = ToBytes("shared words, shared words and more shared words");
  Bytes second = copied(first, 17, 18);
  second.push_back('!');
  Bytes history = first;
  history.insert(history.end(), second.begin(), second.end());
  Bytes third = copied(history, 34, 52);
  for (char ch : std::string(" again")) third.push_back(static_cast<std::uint8_t>(ch));
  StreamBuilder b;
  b.LzTables().Literals(first);
  const Bytes firstStream = b.TakeEntry();
  b.Match(17, 18).Literal('!');
  const Bytes secondStream = b.TakeEntry();
  b.Match(34, 52).Literals(ToBytes(" again"));
  const Bytes thirdStream = b.TakeEntry();
  auto enciphered = [&](const std::string& name, Bytes stream, const Bytes& content) {
    stream.resize((stream.size() + 15) / 16 * 16);
    SetCipherKey(password);
    for (std::size_t i = 0; i < stream.size(); i += 16) EncipherBlock(stream.data() + i);
    EntrySpec e = PackedEntry(name, stream, content);
    e.flags |= 0x0004 | 0x0010;
    return e;
  };
  EntrySpec plain = PackedEntry("third", thirdStream, third);
  plain.flags |= 0x0010;
  const TempFile file(ArchiveBuilder(true)
                          .Add(enciphered("first", firstStream, first))
                          .Add(enciphered("second", secondStream, second))
                          .Add(plain)
                          .bytes());
  ReleaseArchiveReader();
  EXPECT_EQ(ReadOnce(file.path(), {"third", password}).data, third);
  ExpectSequenceAsFresh(file.path(), {{"second", password}, {"third", nullptr}});
  ExpectSequenceAsFresh(file.path(), {{"first", nullptr}, {"third", password}});
  ExpectSequenceAsFresh(file.path(), {{"first", password}, {"third", password}});
}

// The first entry's packed data starts after the marker, the main header and its header.
constexpr std::size_t FirstDataStart = 7 + 13 + 32 + 5;

void Garble(Bytes& archive, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) archive[i] ^= 0x5A;
}

TEST(ContinuedRead, AnotherArchiveOrAChangedFileStartsOver) {
  const auto dir = std::filesystem::temp_directory_path() / ("kv-continued-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "data").string();
  auto write = [&](const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
  };
  const Bytes one = SolidArchive("");
  Bytes two = one;  // the same size, with its first entry damaged
  Garble(two, FirstDataStart + 4, FirstDataStart + 400);
  const TempFile other(SolidArchive("", 3));
  write(one);
  ReleaseArchiveReader();
  ASSERT_EQ(ReadOnce(path, {"b.bin", nullptr}).ok, 1);
  ASSERT_EQ(ReadOnce(other.path(), {"a.txt", nullptr}).ok, 1);  // another archive between
  EXPECT_EQ(ReadOnce(path, {"d.txt", nullptr}).data, Text(2, 70000));
  // Rewritten in place under the same path, size and modification time.
  const auto modified = std::filesystem::last_write_time(path);
  write(two);
  std::filesystem::last_write_time(path, modified);
  const Outcome afterChange = ReadOnce(path, {"e.txt", nullptr});
  ReleaseArchiveReader();
  const Outcome fresh = ReadOnce(path, {"e.txt", nullptr});
  EXPECT_EQ(fresh.ok, 0);
  EXPECT_TRUE(afterChange == fresh);
  std::filesystem::remove_all(dir);
  ReleaseArchiveReader();
}

// The continued state is used: after a read of one entry, damaging an earlier entry of the
// same bytes in memory (same address and generation, against the rule) does not change the
// next read, which starts where the last one stopped; a new generation starts over and fails.
TEST(ContinuedRead, ContinuesFromWhereTheLastReadStopped) {
  Bytes archive = SolidArchive("");
  auto read = [&](const char* name, std::uint64_t generation) {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const ArchiveInMemory memory{archive.data(), archive.size(), generation};
    const int ok = ReadArchiveEntryInMemory(&data, &size, name, memory, nullptr, ShowKeyWords);
    std::free(data);
    return ok;
  };
  ReleaseArchiveReader();
  ASSERT_EQ(read("d.txt", 1), 1);
  EXPECT_TRUE(Kept.valid);
  Garble(archive, FirstDataStart + 4, FirstDataStart + 400);
  EXPECT_EQ(read("e.txt", 1), 1);
  EXPECT_EQ(read("e.txt", 2), 0);
  EXPECT_FALSE(Kept.valid);  // a failure keeps nothing
  ReleaseArchiveReader();

  // Headers are walked again before a read continues: a changed header (the first entry's
  // size, in the low byte of unpSize) starts the read over, and it fails as a fresh one.
  archive = SolidArchive("");
  ASSERT_EQ(read("b.bin", 3), 1);
  archive[7 + 13 + 11] ^= 1;
  EXPECT_EQ(read("d.txt", 3), 0);
  ReleaseArchiveReader();
}

// The rule on its own: which kept states a read with a given password may continue.
TEST(ContinuedRead, MayContinueOnlyWithTheSamePasswordUse) {
  ArchiveIdentity identity;
  identity.path = "data";
  identity.size = 100;
  std::uint8_t cipherText[16], plainText[16];
  for (int i = 0; i < 16; ++i) cipherText[i] = static_cast<std::uint8_t>(i * 29 + 3);
  std::memcpy(plainText, cipherText, 16);
  SetCipherKey("right");
  DecipherBlock(plainText);
  auto keep = [&](CipherUse use) {
    ForgetKeptRead();
    Kept.valid = true;
    Kept.identity = identity;
    Kept.passedNames.insert(NameKey("passed.jpg"));
    Kept.cipherUse = use;
    std::memcpy(Kept.checkCipherText, cipherText, 16);
    std::memcpy(Kept.checkPlainText, plainText, 16);
  };
  ArchiveIdentity changed = identity;
  changed.changedNanoseconds = 1;
  struct Case {
    CipherUse use;
    const char* name;
    const char* password;
    const CipherKeyWords* keys;
    const ArchiveIdentity* of;
    bool expected;
  };
  const Case cases[] = {
      {CipherUse::None, "next.jpg", "", &ShowKeyWords, &identity, true},
      {CipherUse::None, "next.jpg", "any", &ShowKeyWords, &identity, true},
      {CipherUse::None, "PASSED.JPG", "", &ShowKeyWords, &identity, false},
      {CipherUse::None, "next.jpg", "", &ShowKeyWords, &changed, false},
      {CipherUse::WithoutPassword, "next.jpg", "", &ShowKeyWords, &identity, true},
      {CipherUse::WithoutPassword, "next.jpg", "right", &ShowKeyWords, &identity, false},
      {CipherUse::WithPassword, "next.jpg", "right", &ShowKeyWords, &identity, true},
      {CipherUse::WithPassword, "next.jpg", "wrong", &ShowKeyWords, &identity, false},
      {CipherUse::WithPassword, "next.jpg", "", &ShowKeyWords, &identity, false},
      {CipherUse::WithPassword, "next.jpg", "right", &StandardKeyWords, &identity, false},
  };
  for (const Case& c : cases) {
    keep(c.use);
    ResetReadKey();
    EXPECT_EQ(MayContinue(*c.of, c.name, c.password, *c.keys), c.expected)
        << static_cast<int>(c.use) << " " << c.name << " '" << c.password << "'";
  }
  ResetReadKey();
  ReleaseArchiveReader();
  EXPECT_FALSE(MayContinue(identity, "next.jpg", "", ShowKeyWords));
}

TEST(ContinuedRead, ReleaseFreesTheWindowAndTheNextReadStartsAfresh) {
  const TempFile file(SolidArchive(""));
  ReleaseArchiveReader();
  ReleaseArchiveReader();  // safe when nothing is kept
  ASSERT_EQ(ReadOnce(file.path(), {"c.pcm", nullptr}).ok, 1);
  ReleaseArchiveReader();
  EXPECT_FALSE(Kept.valid);
  EXPECT_EQ(ReadOnce(file.path(), {"d.txt", nullptr}).data, Text(2, 70000));
  ReleaseArchiveReader();
}

}  // namespace
