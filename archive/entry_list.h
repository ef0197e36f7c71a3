// The header facts of every entry of an archive, for listing tools. Uses the same block walk
// as ReadArchiveEntry, so it sees exactly the entries a read can reach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/reader.h"

struct ArchiveEntryInfo {
  std::string name;  // as stored (at most 259 bytes); an extended name follows a 0 byte
  std::uint64_t dataStart;  // where the packed data begins in the archive
  std::uint32_t packSize;
  std::uint32_t unpSize;
  std::uint32_t fileCrc;
  std::uint32_t fileTime;
  std::uint32_t attributes;
  std::uint16_t headFlags;
  std::uint8_t hostOs;
  std::uint8_t unpVer;
  std::uint8_t method;
  bool directory;
  bool solid;
  bool enciphered;
};

struct ArchiveListing {
  bool solidArchive = false;
  // The walk met an old-style subblock (type 0x77); entries after it cannot be read.
  bool stoppedAtOldSubblock = false;
  std::vector<ArchiveEntryInfo> entries;
};

// Fills `listing` with the entries up to the end of the blocks, or up to an old-style subblock,
// where reads stop too. False when the archive could not be opened or its headers are
// damaged; the entries before that point are still listed, and ArchiveFailure() says why.
bool ListArchiveEntries(const char* archivePath, ArchiveListing& listing);
// The same for an archive held in memory.
bool ListArchiveEntriesInMemory(const ArchiveInMemory& archive, ArchiveListing& listing);

// The part of a stored name before its extended form (the whole name when it has none).
std::string DisplayName(const std::string& storedName);
