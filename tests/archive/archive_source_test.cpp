// The thin file shell under the reader: bytes read at positions from a file or from memory,
// and the identity that tells a file from a changed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/archive_source.h"
#include "tests/archive/archive_builder.h"

namespace {

// The stream is a temporary that closes at the end of this statement, so the new bytes are on disk
// before the caller next changes the time or renames the file.
void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ArchiveSource, ReadsAtPositionsFromAFileAndFromMemory) {
  Bytes bytes(70000);
  // The byte value depends on both the low part of the position and the 256-byte block it sits in,
  // so a read that starts in the wrong block gives other bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  const TempFile file(bytes);
  ArchiveSource fromFile;
  ArchiveIdentity identity;
  ASSERT_TRUE(OpenArchiveFile(file.path(), fromFile, identity));
  EXPECT_EQ(fromFile.size, bytes.size());
  EXPECT_EQ(identity.size, bytes.size());
  EXPECT_EQ(identity.path, file.path());
  ArchiveSource inMemory;
  inMemory.memory = bytes.data();
  inMemory.size = bytes.size();
  struct Case {
    std::uint64_t offset;
    std::uint32_t count, expected;
  };
  // The cases are {offset, count, expected}. Reading 100 bytes at 69990 stops at the end with
  // 70000 - 69990 = 10. A read that starts exactly at the end, one far past it at 2^40, and a zero
  // count all read nothing.
  const Case cases[] = {{0, 7, 7}, {12345, 40000, 40000}, {69990, 100, 10}, {70000, 5, 0}, {std::uint64_t(1) << 40, 5, 0}, {5, 0, 0}};
  // The source opened from the file and the one pointing straight at the vector must give the same
  // counts and bytes.
  for (const ArchiveSource* source : {&fromFile, &inMemory}) {
    for (const Case& c : cases) {
      // The buffer is one byte longer than asked and filled with 0xEE, so the check on
      // got[c.expected] catches any byte written past the count ReadSource returns.
      Bytes got(c.count + 1, 0xEE);
      ASSERT_EQ(ReadSource(*source, c.offset, got.data(), c.count), c.expected) << c.offset;
      if (c.expected > 0) {
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + c.expected, bytes.begin() + static_cast<std::ptrdiff_t>(c.offset)));
      }
      EXPECT_EQ(got[c.expected], 0xEE) << "nothing written beyond what was read";
    }
  }
  CloseArchiveFile(fromFile);
  EXPECT_EQ(fromFile.fd, -1);
}

TEST(ArchiveSource, IdentityChangesWithTheFile) {
  const TempFile file(ToBytes("first contents"));
  auto identityOf = [](const char* path) {
    ArchiveSource source;
    ArchiveIdentity identity;
    EXPECT_TRUE(OpenArchiveFile(path, source, identity));
    CloseArchiveFile(source);
    return identity;
  };
  const ArchiveIdentity first = identityOf(file.path());
  // Two opens of the untouched file must give equal identities, or the checks below would prove
  // nothing.
  EXPECT_TRUE(identityOf(file.path()) == first);
  // Rewritten in place, same size, modification time put back: the change time still differs.
  const auto modified = std::filesystem::last_write_time(file.path());
  Write(file.path(), ToBytes("other contents"));
  std::filesystem::last_write_time(file.path(), modified);
  EXPECT_FALSE(identityOf(file.path()) == first);
  // Replaced by another file under the same name.
  const std::string moved = std::string(file.path()) + ".new";
  Write(moved, ToBytes("first contents"));
  // After the rename the path, contents and size are the same as at first, yet the identity must
  // still differ.
  std::filesystem::rename(moved, file.path());
  EXPECT_FALSE(identityOf(file.path()) == first);

  ArchiveSource source;
  ArchiveIdentity identity;
  EXPECT_FALSE(OpenArchiveFile((std::string(file.path()) + ".missing").c_str(), source, identity));
  // A failed open must leave the descriptor at -1.
  EXPECT_EQ(source.fd, -1);
}

}  // namespace
