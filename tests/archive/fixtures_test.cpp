// The real archives of tests/fixtures/rar, made by other programs: every entry the reader's
// rules cover comes out with its CRC-32; every other entry fails cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "archive/entry_list.h"
#include "archive/reader.h"

namespace {

// The archives and manifest.tsv live here, under a root set by a build-time macro.
const std::string FixtureDir = KELVARIN_FIXTURE_DIR "/rar/";

// One manifest line: the archive, the entry's index in its listing, and the values that listing
// and read are checked against.
struct ManifestRow {
  std::string file;
  std::size_t index;
  std::string path;
  unsigned unpVer, method, flags;
  bool enciphered, directory;
  std::uint32_t packSize, unpSize, crc;
};

// Skips the header line, splits on tabs and drops lines with fewer than 14 fields. Columns 2, 7
// and 10 are unused; flags and CRC are hexadecimal, the rest decimal. A missing file yields no
// rows, which the row-count assertion reports.
std::vector<ManifestRow> ReadManifest() {
  std::ifstream in(FixtureDir + "manifest.tsv");
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() < 14) continue;
    ManifestRow r;
    r.file = f[0];
    r.index = std::stoul(f[1]);
    r.path = f[3];
    r.unpVer = std::stoul(f[4]);
    r.method = std::stoul(f[5]);
    r.flags = std::stoul(f[6], nullptr, 16);
    r.enciphered = f[8] == "Y";
    r.directory = f[9] == "Y";
    r.packSize = std::stoul(f[11]);
    r.unpSize = std::stoul(f[12]);
    r.crc = std::stoul(f[13], nullptr, 16);
    rows.push_back(r);
  }
  return rows;
}

// The CRC is filled only when data came back; otherwise it stays 0 from value-initialisation.
struct Outcome {
  int ok;
  bool dataNull;
  std::uint32_t size;
  std::uint32_t crc;
};

// Reads an entry, and checks it without its bytes too, which must give the read's verdict.
Outcome Read(const std::string& archive, const std::string& name, const char* password, const CipherKeyWords& keys) {
  std::uint8_t* data = nullptr;
  // A sentinel that a clean failure must overwrite with 0 and a success with the real size.
  std::uint32_t size = 777;
  Outcome o{};
  o.ok = ReadArchiveEntryWithKeys(&data, &size, name.c_str(), archive.c_str(), password, keys);
  // Captured before TestArchiveEntry runs so the two error codes can be compared.
  const ArchiveError failure = ArchiveFailure();
  o.dataNull = data == nullptr;
  o.size = size;
  // Standard CRC-32: start from all ones and invert the result.
  if (data) o.crc = ~Crc32Update(0xFFFFFFFFu, data, size);
  std::free(data);

  std::uint32_t checkedSize = 777;
  // The data-less check must agree with the read on result, size and error code.
  EXPECT_EQ(TestArchiveEntry(&checkedSize, name.c_str(), archive.c_str(), password, keys), o.ok) << archive << ": " << name;
  EXPECT_EQ(checkedSize, size) << archive << ": " << name;
  EXPECT_EQ(ArchiveFailure(), failure) << archive << ": " << name;
  return o;
}

void ExpectCleanFailure(const Outcome& o, const std::string& what) {
  EXPECT_EQ(o.ok, 0) << what;
  EXPECT_TRUE(o.dataNull) << what;
  EXPECT_EQ(o.size, 0u) << what;
}

void ExpectEntry(const Outcome& o, const ManifestRow& row, const std::string& what) {
  EXPECT_EQ(o.ok, 1) << what << ": " << ArchiveErrorText(ArchiveFailure());
  EXPECT_FALSE(o.dataNull) << what;
  EXPECT_EQ(o.size, row.directory ? 0u : row.unpSize) << what;
  EXPECT_EQ(o.crc, row.crc) << what;
}

TEST(Fixtures, EveryEntryIsListedAndReadOrRefusedAsItsFormatAllows) {
  const std::vector<ManifestRow> rows = ReadManifest();
  ASSERT_EQ(rows.size(), 134u);
  std::map<std::string, ArchiveListing> listings;
  std::size_t read = 0;
  for (const ManifestRow& row : rows) {
    const std::string archive = FixtureDir + row.file;
    if (!listings.count(row.file)) {
      // Each archive is listed once and cached by file name.
      ASSERT_TRUE(ListArchiveEntries(archive.c_str(), listings[row.file])) << row.file;
    }
    const ArchiveListing& listing = listings[row.file];
    ASSERT_LT(row.index, listing.entries.size()) << row.file;
    const ArchiveEntryInfo& e = listing.entries[row.index];
    const std::string what = row.file + ": " + row.path;
    EXPECT_EQ(e.unpVer, row.unpVer) << what;
    EXPECT_EQ(e.method, row.method) << what;
    EXPECT_EQ(e.headFlags, row.flags) << what;
    EXPECT_EQ(e.directory, row.directory) << what;
    EXPECT_EQ(e.enciphered, row.enciphered) << what;
    EXPECT_EQ(e.fileCrc, row.crc) << what;
    // Directories must list size 0 whatever the manifest holds.
    EXPECT_EQ(e.unpSize, row.directory ? 0 : row.unpSize) << what;

    // Version 20, or versions 13..20 with method 0x30, must be read; everything else must be
    // refused.
    const bool readable = row.unpVer == 20 || (row.unpVer >= 13 && row.unpVer <= 20 && row.method == 0x30);
    // Enciphered entries are tried three ways, and only standard key words on version 20 may
    // succeed.
    if (row.enciphered) {
      // Made by other programs: the show's own initial keys must not decipher them.
      ExpectCleanFailure(Read(archive, e.name, "password", ShowKeyWords), what + " (show keys)");
      const Outcome standard = Read(archive, e.name, "password", StandardKeyWords);
      if (row.unpVer == 20) ExpectEntry(standard, row, what + " (standard keys)");
      else ExpectCleanFailure(standard, what + " (older cipher)");
      ExpectCleanFailure(Read(archive, e.name, nullptr, StandardKeyWords), what + " (no password)");
    } else if (readable || row.directory) {
      ExpectEntry(Read(archive, e.name, nullptr, ShowKeyWords), row, what);
      ++read;
    } else {
      ExpectCleanFailure(Read(archive, e.name, nullptr, ShowKeyWords), what);
    }
  }
  // 119 of the 134 rows, directories included, must read successfully.
  EXPECT_EQ(read, 119u);
}

TEST(Fixtures, NamesMatchAcrossSeparatorsAndCase) {
  const std::string archive = FixtureDir + "sharpcompress_Rar2.rar";  // stores "jpg\test.jpg"
  // All four spellings, including an underscore in place of the separator, must find the same
  // entry.
  for (const char* name : {"jpg\\test.jpg", "jpg/test.jpg", "JPG/Test.JPG", "jpg_test.jpg"}) {
    const Outcome o = Read(archive, name, nullptr, ShowKeyWords);
    EXPECT_EQ(o.ok, 1) << name;
    EXPECT_EQ(o.crc, 0x088814E3u) << name;
  }
  ExpectCleanFailure(Read(archive, "jpg/test.jp", nullptr, ShowKeyWords), "prefix only");
  ExpectCleanFailure(Read(archive, "missing.txt", nullptr, ShowKeyWords), "missing");
  // The failure code reflects the most recent read, here the missing name.
  EXPECT_EQ(ArchiveFailure(), ArchiveError::NotFound);
}

TEST(Fixtures, SolidEntryIsReadAloneAndTwiceInARow) {
  const std::string archive = FixtureDir + "zxtune_test_v2solid5.rar";
  // The second read checks that state left by the first does not change the result.
  for (int i = 0; i < 2; ++i) {
    const Outcome o = Read(archive, "p5_solid.bin", nullptr, ShowKeyWords);
    EXPECT_EQ(o.ok, 1);
    EXPECT_EQ(o.crc, 0x10751ABAu);
  }
}

TEST(Fixtures, CopiesEqualTheSharedOriginals) {
  const std::filesystem::path shared = KELVARIN_SHARED_FIXTURES "/rar";
  // Each file in the shared directory must equal the local copy byte for byte.
  if (!std::filesystem::exists(shared)) GTEST_SKIP() << "no shared fixtures beside the checkout";
  auto contents = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing local file reads as an empty string and so shows up as a mismatch.
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const auto& file : std::filesystem::directory_iterator(shared))
    EXPECT_EQ(contents(file.path()), contents(FixtureDir + file.path().filename().string()))
        << file.path().filename();
}

}  // namespace
