// Internal: the bytes of one archive as the container walk and the decoder read them, either
// held in memory or in an open file read at given positions; and what tells one archive from
// another, so that a read continues the state of an earlier read only of the same archive.
#pragma once

#include <cstdint>
#include <string>

struct ArchiveSource {
  const std::uint8_t* memory = nullptr;  // the whole archive, when it is held in memory
  int fd = -1;                           // otherwise the open file
  std::uint64_t size = 0;
};

// Reads up to `count` bytes at `offset`; fewer only at the end of the archive (or when the
// file cannot be read further).
std::uint32_t ReadSource(const ArchiveSource& source, std::uint64_t offset, void* dest, std::uint32_t count);

struct ArchiveIdentity {
  bool inMemory = false;
  std::string path;  // a file: its path as given, and what the file system says of it
  std::uint64_t device = 0, inode = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0, changedSeconds = 0, changedNanoseconds = 0;
  const void* address = nullptr;  // bytes in memory: where they are, and their generation
  std::uint64_t generation = 0;
  std::uint64_t size = 0;

  bool operator==(const ArchiveIdentity&) const = default;
};

// The thin file shell: opens `path` for reading and describes it. False when it cannot be
// opened or examined, or is not a regular file.
bool OpenArchiveFile(const char* path, ArchiveSource& source, ArchiveIdentity& identity);
void CloseArchiveFile(ArchiveSource& source);
