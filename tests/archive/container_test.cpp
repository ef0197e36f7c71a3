// The container walk on archives made byte by byte: lookup, stored entries, the cipher on
// stored data, and every kind of malformed header.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/cipher.h"
#include "archive/reader.h"
#include "tests/archive/archive_builder.h"

namespace {

const Bytes Alpha = ToBytes("alpha contents");
const Bytes Beta = ToBytes("the second entry, a little longer");

// The failure message prints ArchiveErrorText of the last failure, so a broken read shows the
// reason the reader gave.
void ExpectRead(const TempFile& file, const char* name, const Bytes& expected, const char* password = nullptr) {
  const ReadResult r = ReadEntry(file.path(), name, password);
  EXPECT_EQ(r.ok, 1) << name << ": " << ArchiveErrorText(ArchiveFailure());
  EXPECT_FALSE(r.dataNull);
  EXPECT_EQ(r.size, expected.size());
  EXPECT_EQ(r.data, expected);
}

// ArchiveFailure is read after ReadEntry returns. A failure must also give null data and a zero
// size, not a partial result.
void ExpectFailure(const TempFile& file, const char* name, ArchiveError why, const char* password = nullptr) {
  const ReadResult r = ReadEntry(file.path(), name, password);
  EXPECT_EQ(r.ok, 0) << name;
  EXPECT_TRUE(r.dataNull);
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(ArchiveFailure(), why) << ArchiveErrorText(ArchiveFailure());
}

TEST(Container, FindsTheEntryWhoseNameMatches) {
  // Each archive is built both ways for the builder's second argument, so lookup must not depend
  // on which start-of-file marker is written.
  for (bool alternativeMarker : {false, true}) {
    const TempFile file(ArchiveBuilder(false, alternativeMarker)
                            .Add(StoredEntry("dir\\alpha.txt", Alpha))
                            .Add(StoredEntry("beta.txt", Beta))
                            .bytes());
    ExpectRead(file, "BETA.TXT", Beta);
    ExpectRead(file, "dir/alpha.txt", Alpha);
    ExpectFailure(file, "gamma.txt", ArchiveError::NotFound);
  }
}

TEST(Container, EmptyEntryIsReadWithABuffer) {
  const TempFile file(ArchiveBuilder().Add(StoredEntry("empty", {})).bytes());
  // A zero-length entry still succeeds with a non-null buffer, as ExpectRead requires dataNull to
  // be false.
  ExpectRead(file, "empty", {});
}

TEST(Container, StepsOverOtherBlocksCommentsAndLongNames) {
  EntrySpec commented = StoredEntry("beta.txt", Beta);
  // Flag 0x0008 together with afterName puts extra bytes after the name inside the header. The
  // walk must step over them by the header size to find the data.
  commented.flags |= 0x0008;
  commented.afterName = ToBytes("an old file comment inside the header");
  const std::string longName(300, 'n');
  // The blocks of other types placed before, between and after the entries, one with trailing
  // data, must all be stepped over to reach both entries.
  const TempFile file(ArchiveBuilder(false, false, 40)  // with an archive comment
                          .Block(0x7A, 0x8000, ToBytes("sub"), ToBytes("block data"))
                          .Add(StoredEntry(longName, Alpha))
                          .Block(0x75, 0, ToBytes("comment"))
                          .Add(commented)
                          .Block(0x7B, 0x4000, {})
                          .bytes());
  ExpectRead(file, "beta.txt", Beta);
  // A lookup by the 259-byte prefix succeeds, so the name is compared only as far as it is kept.
  ExpectRead(file, longName.substr(0, 259).c_str(), Alpha);  // names are cut to 259 bytes
}

TEST(Container, HeaderWithoutDataFlagHasNoData) {
  EntrySpec claims = StoredEntry("claims", Alpha);
  // With flags 0 the header is followed directly by the next block, so beta.txt is still found.
  // Reading claims itself is refused with TooLarge.
  claims.flags = 0;
  claims.packed = {};
  claims.packSize = 7;  // only counts with the data flag
  const TempFile file(ArchiveBuilder().Add(claims).Add(StoredEntry("beta.txt", Beta)).bytes());
  ExpectRead(file, "beta.txt", Beta);
  ExpectFailure(file, "claims", ArchiveError::TooLarge);
}

TEST(Container, SolidArchiveReadsStoredEntriesOnlyWhenWanted) {
  const TempFile file(ArchiveBuilder(true)
                          .Add(StoredEntry("alpha", Alpha))
                          .Add(StoredEntry("beta", Beta))
                          .bytes());
  // In this solid archive, beta read before alpha, then alpha, both succeed: stored entries are
  // read directly without going through the ones before.
  ExpectRead(file, "beta", Beta);
  ExpectRead(file, "alpha", Alpha);
}

TEST(Container, DirectoriesHaveNoData) {
  EntrySpec dir = StoredEntry("folder", {});
  // With 0x00E0 set the entry reads as empty even though it names method 0x35, and the entry after
  // it is still reached.
  dir.flags |= 0x00E0;
  dir.method = 0x35;  // directories still name a compression method
  const TempFile file(ArchiveBuilder(true).Add(dir).Add(StoredEntry("folder\\beta", Beta)).bytes());
  ExpectRead(file, "folder/beta", Beta);
  ExpectRead(file, "folder", {});
}

TEST(Container, RefusesEntriesItCannotRead) {
  EntrySpec old = StoredEntry("old", Alpha);
  // Versions 12 and 29 lie on either side of the ones the reader accepts, so both are Unsupported.
  old.unpVer = 12;
  EntrySpec newer = StoredEntry("newer", Alpha);
  newer.unpVer = 29;
  EntrySpec badCrc = StoredEntry("badcrc", Alpha);
  // Flipping one bit of the recorded CRC leaves the data intact, so the read must fail only at the
  // final check.
  badCrc.fileCrc ^= 1;
  EntrySpec huge = PackedEntry("huge", ToBytes("tiny"), {});
  // An unpacked size of 0xFFFFFFFF on a packed entry, and a stored entry that claims 1000 bytes
  // while holding only Alpha's 14, are both refused as TooLarge.
  huge.unpSize = 0xFFFFFFFFu;
  EntrySpec hugeStored = StoredEntry("hugestored", Alpha);
  hugeStored.unpSize = 1000;
  const TempFile file(ArchiveBuilder()
                          .Add(old).Add(newer).Add(badCrc).Add(huge).Add(hugeStored)
                          .Block(0x77, 0x8000, {}, ToBytes("rootroot"))
                          .Add(StoredEntry("beyond", Alpha))
                          .bytes());
  ExpectFailure(file, "old", ArchiveError::Unsupported);
  ExpectFailure(file, "newer", ArchiveError::Unsupported);
  ExpectFailure(file, "badcrc", ArchiveError::BadCrc);
  ExpectFailure(file, "huge", ArchiveError::TooLarge);
  ExpectFailure(file, "hugestored", ArchiveError::TooLarge);
  ExpectFailure(file, "beyond", ArchiveError::OldSubblock);
  Bytes cut = ArchiveBuilder().Add(StoredEntry("truncated", Alpha)).bytes();
  cut.resize(cut.size() - 4);  // the file ends inside the entry's data
  ExpectFailure(TempFile(cut), "truncated", ArchiveError::TooLarge);
}

TEST(Container, RefusesMalformedFiles) {
  // These are the seven bytes that open an archive. Cut to five, or standing alone with no main
  // header, they give NotAnArchive.
  const Bytes marker = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  const Bytes good = ArchiveBuilder().Add(StoredEntry("alpha", Alpha)).bytes();
  EntrySpec shortHead = StoredEntry("alpha", Alpha);
  shortHead.headSize = 32;  // leaves no room for the name
  EntrySpec tinyHead = StoredEntry("alpha", Alpha);
  tinyHead.headSize = 5;
  struct Case {
    const char* what;
    Bytes bytes;
    ArchiveError why;
  };
  // The expected error depends on how far the walk gets. Damage before a complete main header
  // gives NotAnArchive, damage in a later header gives DamagedHeaders, and a block head cut off at
  // the end stops the walk without finding the entry, so NotFound.
  const Case cases[] = {
      {"empty file", {}, ArchiveError::NotAnArchive},
      {"short marker", Bytes(marker.begin(), marker.begin() + 5), ArchiveError::NotAnArchive},
      {"other marker", ToBytes("PK\x03\x04 not this kind of archive at all"), ArchiveError::NotAnArchive},
      {"no main header", marker, ArchiveError::NotAnArchive},
      {"short main header", Bytes(good.begin(), good.begin() + 15), ArchiveError::NotAnArchive},
      {"main header size below 13", ArchiveBuilder(false, false, 12).Add(StoredEntry("alpha", Alpha)).bytes(),
       ArchiveError::DamagedHeaders},
      {"name beyond header size", ArchiveBuilder().Add(shortHead).bytes(), ArchiveError::DamagedHeaders},
      {"header size below 7", ArchiveBuilder().Add(tinyHead).bytes(), ArchiveError::DamagedHeaders},
      {"file header cut short", Bytes(good.begin(), good.begin() + 20 + 31), ArchiveError::DamagedHeaders},
      {"block head cut short", ArchiveBuilder().Raw({0, 0, 0x74, 0, 0x80}).bytes(), ArchiveError::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFile file(c.bytes);
    ExpectFailure(file, "alpha", c.why);
  }
}

// A stored enciphered entry: the data is padded to whole cipher blocks.
Bytes EncipherPadded(const Bytes& plain, const char* password) {
  Bytes padded = plain;
  // The size is rounded up to whole 16-byte blocks: Beta's 33 bytes become 48, padded with 0xA5.
  // SetCipherKey comes first because the key words advance after each block.
  padded.resize((plain.size() + 15) / 16 * 16, 0xA5);
  SetCipherKey(password);
  for (std::size_t i = 0; i < padded.size(); i += 16) EncipherBlock(padded.data() + i);
  return padded;
}

TEST(Container, StoredEncipheredEntryIsCutToItsSize) {
  EntrySpec secret = StoredEntry("secret", Beta);  // 33 bytes: 48 with padding
  // With 0x0004 set, the 48 stored bytes are deciphered with the password and cut back to the 33
  // the header records.
  secret.flags |= 0x0004;
  secret.packed = EncipherPadded(Beta, "letmein");
  const TempFile file(ArchiveBuilder().Add(secret).Add(StoredEntry("after", Alpha)).bytes());
  ExpectRead(file, "secret", Beta, "letmein");
  // A wrong or empty password deciphers to other bytes, which only the CRC check catches, so the
  // error is BadCrc.
  ExpectFailure(file, "secret", ArchiveError::BadCrc, "wrong");
  ExpectFailure(file, "secret", ArchiveError::BadCrc, "");
  ExpectFailure(file, "secret", ArchiveError::BadCrc);  // no password left from the read before
  ExpectRead(file, "after", Alpha, "letmein");           // not enciphered: the password is unused
}

}  // namespace
