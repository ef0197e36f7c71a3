/*
 * Lists an archive's entries by driving the shared container walk: OpenArchive places the position
 * after the main header, then FindNextFileHeader is called again and again, and each file header's
 * fields are copied into an ArchiveEntryInfo before the position jumps to nextBlock. The walk
 * keeps its state in the global ArchiveReader, so both entry points clear its failure first and
 * its source afterwards. A listing counts as complete only when the walk ends with NotFound or at
 * an old-style subblock.
 */
#include "archive/entry_list.h"

#include "archive/archive_state.h"

namespace {

bool ListEntries(const ArchiveSource& source, ArchiveListing& listing) {
  ArchiveReaderState& r = ArchiveReader;
  if (!OpenArchive(source)) return false;
  listing.solidArchive = (r.mainHeader.headFlags & MainFlagSolid) != 0;
  bool complete = false;
  for (;;) {
    // Zero ends the walk. NotFound is the normal end of the blocks, while any other failure marks
    // damaged headers. Either way the entries gathered so far stay in the listing.
    if (FindNextFileHeader() == 0) {
      complete = r.failure == ArchiveError::NotFound;
      break;
    }
    if (r.blockRecord.headType == BlockOldSubblock) {
      listing.stoppedAtOldSubblock = true;
      complete = true;
      break;
    }
    const FileHeader& h = r.fileHeader;
    ArchiveEntryInfo info{};
    info.name.assign(r.entryName, r.entryNameLength);
    info.dataStart = EntryDataStart();
    info.packSize = h.packSize;
    info.unpSize = h.unpSize;
    info.fileCrc = h.fileCrc;
    info.fileTime = h.fileTime;
    info.attributes = h.attributes;
    info.headFlags = h.headFlags;
    info.hostOs = h.hostOs;
    info.unpVer = h.unpVer;
    info.method = h.method;
    // An entry counts as a directory only when every bit of the mask is set.
    info.directory = (h.headFlags & FileFlagDirectoryMask) == FileFlagDirectoryMask;
    info.solid = (h.headFlags & FileFlagSolid) != 0;
    info.enciphered = (h.headFlags & FileFlagEnciphered) != 0;
    listing.entries.push_back(std::move(info));
    // Skips this entry's packed data without reading it (blockStart + headSize + packSize).
    r.position = r.nextBlock;
  }
  if (complete) r.failure = ArchiveError::None;
  return complete;
}

}  // namespace

bool ListArchiveEntries(const char* archivePath, ArchiveListing& listing) {
  ArchiveReaderState& r = ArchiveReader;
  listing = {};
  r.failure = ArchiveError::None;
  ArchiveSource source;
  ArchiveIdentity identity;
  if (!archivePath || !OpenArchiveFile(archivePath, source, identity)) {
    r.failure = ArchiveError::CannotOpen;
    return false;
  }
  const bool complete = ListEntries(source, listing);
  CloseArchiveFile(source);
  r.source = {};
  return complete;
}

bool ListArchiveEntriesInMemory(const ArchiveInMemory& archive, ArchiveListing& listing) {
  ArchiveReaderState& r = ArchiveReader;
  listing = {};
  r.failure = ArchiveError::None;
  ArchiveSource source;
  source.memory = archive.bytes;
  // A null byte pointer is given size 0, so the walk sees an empty source.
  source.size = archive.bytes ? archive.size : 0;
  const bool complete = ListEntries(source, listing);
  r.source = {};
  return complete;
}

// With no 0 byte, find returns npos and substr(0, npos) keeps the whole name.
std::string DisplayName(const std::string& storedName) { return storedName.substr(0, storedName.find('\0')); }
