// ReadArchiveEntry: walk to the wanted entry, decode it (and, in a solid archive, every entry
// before it, or every entry since the previous read of the same archive stopped), check its
// CRC-32 and hand the buffer over.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/archive_state.h"
#include "archive/crc32.h"
#include "archive/read_continuation.h"
#include "archive/unpack.h"

namespace {

bool Fail(ArchiveError error) {
  ArchiveReader.failure = error;
  return false;
}

void CopyText(char* dest, std::size_t capacity, const char* text) {
  std::size_t n = 0;
  if (text)
    while (n + 1 < capacity && text[n] != '\0') ++n;
  std::memcpy(dest, text ? text : "", n);
  std::memset(dest + n, 0, capacity - n);
}

bool IsDirectory(const FileHeader& h) { return (h.headFlags & FileFlagDirectoryMask) == FileFlagDirectoryMask; }

// The most bytes an entry can produce from `packed` bytes: every decoding step takes at
// least one bit and gives at most 260 bytes.
std::uint64_t MostBytesFrom(std::uint64_t packed, bool stored) { return stored ? packed : packed * 8 * 260; }

// A stored entry goes straight into the output; an enciphered one is read in whole cipher
// blocks (its packed size is padded to them) and cut to its size.
bool UnstoreEntry(std::uint32_t unpSize) {
  ArchiveReaderState& r = ArchiveReader;
  if (r.cipherVersion < 20) {
    *r.written = PackedInput(r.output, unpSize);
    return true;
  }
  const std::uint32_t padded =
      std::min<std::uint64_t>((std::uint64_t(unpSize) + CipherBlockSize - 1) / CipherBlockSize * CipherBlockSize,
                              r.packedLeft);
  std::uint8_t* scratch = static_cast<std::uint8_t*>(std::malloc(std::max<std::uint32_t>(padded, 1)));
  if (!scratch) return Fail(ArchiveError::OutOfMemory);
  const std::uint32_t got = PackedInput(scratch, padded);
  *r.written = std::min(got, unpSize);
  std::memcpy(r.output, scratch, *r.written);
  std::free(scratch);
  return true;
}

// What the decoder state now depends on: an enciphered entry was decoded either as it is
// (no password) or deciphered, in which case its first block checks the password later.
void NoteCipherUse() {
  const ArchiveReaderState& r = ArchiveReader;
  const FileHeader& h = r.fileHeader;
  if (!(h.headFlags & FileFlagEnciphered) || h.unpVer < 20) return;
  if (r.cipherVersion == 0) {
    Kept.cipherUse = CipherUse::WithoutPassword;
  } else if (r.checkBlockTaken) {
    Kept.cipherUse = CipherUse::WithPassword;
    std::memcpy(Kept.checkCipherText, r.checkCipherText, CipherBlockSize);
    std::memcpy(Kept.checkPlainText, r.checkPlainText, CipherBlockSize);
  }
}

// Decodes the current entry: into the output when it is the wanted one, otherwise only into
// the window to carry the solid state on.
bool ProcessEntry(bool& decodedBefore) {
  ArchiveReaderState& r = ArchiveReader;
  const FileHeader& h = r.fileHeader;
  const bool directory = IsDirectory(h);
  const bool stored = h.method == MethodStored;
  if (!directory) {
    if (h.unpVer < 13 || h.unpVer > 20) return Fail(ArchiveError::Unsupported);
    if (h.unpSize >= MaxEntrySize || h.unpSize > MostBytesFrom(EntryDataAvailable(), stored))
      return Fail(ArchiveError::TooLarge);
  }
  if (r.found) {
    // At least one byte, so that an empty entry still hands over a buffer. An entry that is
    // only checked needs none when it is decoded: its bytes are counted and summed as they
    // leave the window.
    if (!r.checkOnly || directory || stored) {
      r.output = static_cast<std::uint8_t*>(std::malloc(directory ? 1 : std::max<std::uint32_t>(h.unpSize, 1)));
      if (!r.output) return Fail(ArchiveError::OutOfMemory);
    }
    *r.written = 0;
    r.entryCrc = 0xFFFFFFFFu;
    r.entryCrcDone = false;
  }
  // A directory has no data; a stored entry carries no state on, so it is read only when wanted.
  if (directory || (stored && !r.found)) return true;

  r.cipherVersion = 0;
  r.checkBlockTaken = false;
  if (r.password[0] != '\0' && (h.headFlags & FileFlagEnciphered)) {
    r.cipherVersion = h.unpVer;
    StartEntryCipher(r.password, r.keyWords);
  }
  r.packedLeft = (h.headFlags & BlockFlagHasData) ? h.packSize : 0;
  r.position = EntryDataStart();

  if (stored) return UnstoreEntry(h.unpSize);
  // The first entry decoded from the archive's start has no state to continue from.
  const bool solid = (h.headFlags & FileFlagSolid) && decodedBefore;
  decodedBefore = true;
  const UnpackOutput out{r.found ? r.output : nullptr, r.written, h.unpSize, r.found ? &r.entryCrc : nullptr};
  if (!Unpack(h.unpSize, solid, out, PackedReader{PackedInputReader, nullptr}))
    return Fail(ArchiveError::BadData);
  r.entryCrcDone = r.found;
  NoteCipherUse();
  return true;
}

bool CheckWantedEntry() {
  ArchiveReaderState& r = ArchiveReader;
  const FileHeader& h = r.fileHeader;
  const std::uint32_t expected = IsDirectory(h) ? 0 : h.unpSize;
  if (*r.written != expected) return Fail(ArchiveError::BadData);
  const std::uint32_t crc = r.entryCrcDone ? r.entryCrc : Crc32Update(0xFFFFFFFFu, r.output, *r.written);
  if (~crc != h.fileCrc) return Fail(ArchiveError::BadCrc);
  return true;
}

// Walks the headers from the first block to where the kept state stopped: true when they
// are the ones the kept state was made from. Leaves the position there.
bool HeadersUnchanged() {
  ArchiveReaderState& r = ArchiveReader;
  while (r.position < Kept.nextBlock) {
    if (FindNextFileHeader() == 0 || r.blockRecord.headType == BlockOldSubblock) return false;
    r.position = r.nextBlock;
  }
  return r.position == Kept.nextBlock && r.headerDigest == Kept.headerDigest;
}

bool ExtractWanted(const ArchiveSource& source, const ArchiveIdentity& identity) {
  ArchiveReaderState& r = ArchiveReader;
  r.found = false;
  if (!OpenArchive(source)) return false;
  if (!AllocateWindow()) return Fail(ArchiveError::OutOfMemory);

  const bool solidArchive = (r.mainHeader.headFlags & MainFlagSolid) != 0;
  bool decodedBefore = false;
  if (MayContinue(identity, r.wantedName, r.password, r.keyWords) && HeadersUnchanged()) {
    decodedBefore = Kept.decodedBefore;
  } else {
    ForgetKeptRead();
    Kept.identity = identity;
    if (!OpenArchive(source)) return false;  // back to the first block, digest afresh
  }
  // From here the decoder state changes: it is kept again only when this read succeeds.
  Kept.valid = false;
  while (FindNextFileHeader() > 0) {
    if (r.blockRecord.headType == BlockOldSubblock) return Fail(ArchiveError::OldSubblock);
    r.found = NamesMatch(r.wantedName, r.entryName);
    Kept.passedNames.insert(NameKey(r.entryName));
    if (solidArchive || r.found) {
      if (!ProcessEntry(decodedBefore)) return false;
      if (r.found) {
        if (!CheckWantedEntry()) return false;
        Kept.valid = true;
        Kept.nextBlock = r.nextBlock;
        Kept.headerDigest = r.headerDigest;
        // Outside a solid archive only the wanted entry is decoded, each from the start.
        Kept.decodedBefore = solidArchive && decodedBefore;
        return true;
      }
    }
    r.position = r.nextBlock;
  }
  return false;  // the walk has set why it ended
}

// The steps around the walk that every read takes, from a file or from memory. With
// `outData` null the entry is only checked (and no buffer is handed over).
int ReadEntry(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName, const char* password,
              const CipherKeyWords& keyWords, const ArchiveSource* source, const ArchiveIdentity& identity) {
  ArchiveReaderState& r = ArchiveReader;
  r.checkOnly = outData == nullptr;
  r.entryCrcDone = false;
  CopyText(r.wantedName, sizeof r.wantedName, entryName);
  if (password) CopyText(r.password, sizeof r.password, password);
  r.keyWords = keyWords;
  r.output = nullptr;
  r.written = outSize;
  *outSize = 0;
  ResetReadKey();

  const bool ok = source && ExtractWanted(*source, identity);

  std::memset(r.password, 0, sizeof r.password);
  std::memset(&ArchiveCipher, 0, sizeof ArchiveCipher);
  ResetReadKey();
  r.source = {};
  if (ok) {
    r.failure = ArchiveError::None;
  } else {
    ForgetKeptRead();
    if (r.failure == ArchiveError::None) r.failure = ArchiveError::CannotOpen;
    *outSize = 0;
  }
  // The bytes go to the caller only from a successful read that asked for them.
  if (ok && outData) {
    *outData = r.output;
  } else {
    std::free(r.output);
    if (outData) *outData = nullptr;
  }
  r.output = nullptr;
  r.written = nullptr;
  return ok ? 1 : 0;
}

}  // namespace

int ReadArchiveEntryWithKeys(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName,
                             const char* archivePath, const char* password,
                             const CipherKeyWords& keyWords) {
  ArchiveReader.failure = ArchiveError::None;
  ArchiveSource source;
  ArchiveIdentity identity;
  const bool opened = archivePath && OpenArchiveFile(archivePath, source, identity);
  const int ok = ReadEntry(outData, outSize, entryName, password, keyWords, opened ? &source : nullptr, identity);
  CloseArchiveFile(source);
  return ok;
}

int TestArchiveEntry(std::uint32_t* outSize, const char* entryName, const char* archivePath, const char* password,
                     const CipherKeyWords& keyWords) {
  return ReadArchiveEntryWithKeys(nullptr, outSize, entryName, archivePath, password, keyWords);
}

int TestArchiveEntryInMemory(std::uint32_t* outSize, const char* entryName, const ArchiveInMemory& archive,
                             const char* password, const CipherKeyWords& keyWords) {
  return ReadArchiveEntryInMemory(nullptr, outSize, entryName, archive, password, keyWords);
}

int ReadArchiveEntryInMemory(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName,
                             const ArchiveInMemory& archive, const char* password,
                             const CipherKeyWords& keyWords) {
  ArchiveReader.failure = ArchiveError::None;
  ArchiveSource source;
  source.memory = archive.bytes;
  source.size = archive.bytes ? archive.size : 0;
  ArchiveIdentity identity;
  identity.inMemory = true;
  identity.address = archive.bytes;
  identity.generation = archive.generation;
  identity.size = source.size;
  return ReadEntry(outData, outSize, entryName, password, keyWords, &source, identity);
}

void ReleaseArchiveReader() {
  ForgetKeptRead();
  // Give the memory of the walked names back too.
  std::unordered_set<std::uint64_t>().swap(Kept.passedNames);
  ReleaseWindow();
}

int ReadArchiveEntry(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName,
                     const char* archivePath, const char* password) {
  return ReadArchiveEntryWithKeys(outData, outSize, entryName, archivePath, password, ShowKeyWords);
}

ArchiveError ArchiveFailure() { return ArchiveReader.failure; }

const char* ArchiveErrorText(ArchiveError error) {
  switch (error) {
    case ArchiveError::None: return "no error";
    case ArchiveError::CannotOpen: return "cannot open or read the archive";
    case ArchiveError::NotAnArchive: return "not an archive";
    case ArchiveError::DamagedHeaders: return "damaged archive headers";
    case ArchiveError::NotFound: return "entry not found";
    case ArchiveError::OldSubblock: return "old-style subblock met before the entry";
    case ArchiveError::Unsupported: return "unsupported unpack version";
    case ArchiveError::TooLarge: return "entry size impossible for its packed data";
    case ArchiveError::OutOfMemory: return "out of memory";
    case ArchiveError::BadData: return "wrong password or damaged data";
    case ArchiveError::BadCrc: return "wrong password or damaged data (CRC-32 mismatch)";
  }
  return "unknown error";
}
