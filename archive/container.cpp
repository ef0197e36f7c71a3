// The container walk: marker, main header, block headers and entry names, and the packed
// input of the current entry.
#include <algorithm>
#include <cstring>

#include "archive/archive_state.h"
#include "archive/crc32.h"

ArchiveReaderState ArchiveReader;

namespace {

constexpr std::uint8_t StandardMarker[MarkerSize] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t AlternativeMarker[MarkerSize] = {'K', 'e', 'm', 'r', 'o', 'd', '!'};

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

void SeekTo(std::uint64_t position) { ArchiveReader.position = position; }

std::uint32_t ReadBytes(void* dest, std::uint32_t count) {
  const std::uint32_t n = ReadSource(ArchiveReader.source, ArchiveReader.position, dest, count);
  ArchiveReader.position += n;
  return n;
}

// Header bytes also go into the digest of the walk.
std::uint32_t ReadHeaderBytes(void* dest, std::uint32_t count) {
  const std::uint32_t n = ReadBytes(dest, count);
  ArchiveReader.headerDigest = Crc32Update(ArchiveReader.headerDigest, dest, n);
  return n;
}

// Reads a main (13 bytes) or file-layout (32 bytes) header. Bytes missing at the end of the
// file are decoded as zeros, never as what a previous header left behind.
std::uint32_t ReadBlockHeader(std::uint8_t type) {
  std::uint8_t raw[FileHeaderSize] = {};
  if (type == BlockMain) {
    const std::uint32_t n = ReadHeaderBytes(raw, MainHeaderSize);
    MainHeader& h = ArchiveReader.mainHeader;
    h = {U16(raw), raw[2], U16(raw + 3), U16(raw + 5), U16(raw + 7), U32(raw + 9)};
    return n;
  }
  if (type == BlockFile) {
    const std::uint32_t n = ReadHeaderBytes(raw, FileHeaderSize);
    FileHeader& h = ArchiveReader.fileHeader;
    h = {U16(raw),      raw[2],  U16(raw + 3),  U16(raw + 5),  U32(raw + 7),
         U32(raw + 11), raw[15], U32(raw + 16), U32(raw + 20), raw[24],
         raw[25],       U16(raw + 26), U32(raw + 28)};
    return n;
  }
  return 0;
}

std::uint32_t EndWalk(ArchiveError error) {
  ArchiveReader.failure = error;
  return 0;
}

}  // namespace

bool OpenArchive(const ArchiveSource& source) {
  ArchiveReaderState& r = ArchiveReader;
  r.source = source;
  r.headerDigest = 0xFFFFFFFFu;
  std::uint8_t marker[MarkerSize];
  SeekTo(0);
  if (ReadHeaderBytes(marker, MarkerSize) < MarkerSize ||
      (std::memcmp(marker, StandardMarker, MarkerSize) != 0 &&
       std::memcmp(marker, AlternativeMarker, MarkerSize) != 0) ||
      ReadBlockHeader(BlockMain) < MainHeaderSize) {
    r.failure = ArchiveError::NotAnArchive;
    return false;
  }
  // The main header may carry an archive comment beyond its first 13 bytes.
  if (r.mainHeader.headSize < MainHeaderSize) {
    r.failure = ArchiveError::DamagedHeaders;
    return false;
  }
  SeekTo(MarkerSize + r.mainHeader.headSize);
  return true;
}

std::uint32_t FindNextFileHeader() {
  ArchiveReaderState& r = ArchiveReader;
  const FileHeader kept = r.fileHeader;
  std::uint32_t n = 0;
  std::uint32_t dataSize = 0;
  for (;;) {
    r.blockStart = r.position;
    n = ReadBlockHeader(BlockFile);
    if (n < BlockHeadSize) break;  // end of file (a partial block is no block)
    const FileHeader& h = r.fileHeader;
    if (h.headSize < BlockHeadSize) return EndWalk(ArchiveError::DamagedHeaders);
    dataSize = 0;
    if (h.headFlags & BlockFlagHasData) {
      if (h.headSize < 11 || n < 11) return EndWalk(ArchiveError::DamagedHeaders);
      dataSize = h.packSize;
    }
    r.nextBlock = r.blockStart + h.headSize + dataSize;
    if (h.headType == BlockFile || h.headType == BlockOldSubblock) break;
    SeekTo(r.nextBlock);
  }
  if (n < BlockHeadSize) {
    r.fileHeader = kept;
    SeekTo(r.blockStart);
    return EndWalk(ArchiveError::NotFound);
  }
  const FileHeader& h = r.fileHeader;
  r.blockRecord = {h.headCrc, h.headType, h.headFlags, h.headSize, dataSize};
  if (h.headType != BlockFile) {
    r.fileHeader = kept;
    SeekTo(r.blockStart);
    return n;
  }
  // A file header needs all its 32 bytes and room for its name; what follows the name
  // inside headSize (an old-style file comment) is passed over.
  if (n < FileHeaderSize || h.headSize < FileHeaderSize + std::uint32_t(h.nameSize))
    return EndWalk(ArchiveError::DamagedHeaders);
  const std::uint32_t nameLength = std::min<std::uint32_t>(h.nameSize, MaxNameLength);
  if (ReadHeaderBytes(r.entryName, nameLength) < nameLength) return EndWalk(ArchiveError::DamagedHeaders);
  r.entryName[nameLength] = '\0';
  r.entryNameLength = nameLength;
  return n + nameLength;
}

std::uint64_t EntryDataStart() { return ArchiveReader.blockStart + ArchiveReader.fileHeader.headSize; }

std::uint64_t EntryDataAvailable() {
  const ArchiveReaderState& r = ArchiveReader;
  if (!(r.fileHeader.headFlags & BlockFlagHasData)) return 0;
  const std::uint64_t start = EntryDataStart();
  const std::uint64_t inFile = r.source.size > start ? r.source.size - start : 0;
  return std::min<std::uint64_t>(r.fileHeader.packSize, inFile);
}

namespace {
// Path separators of either kind and underscores are one character; ASCII case is ignored.
unsigned char FoldNameChar(unsigned char c) {
  if (c == '\\' || c == '/') return '_';
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return c;
}
}  // namespace

bool NamesMatch(const char* a, const char* b) {
  for (std::size_t i = 0;; ++i) {
    const unsigned char ca = FoldNameChar(static_cast<unsigned char>(a[i]));
    const unsigned char cb = FoldNameChar(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

std::uint64_t NameKey(const char* name) {
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a over the folded characters
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    hash = (hash ^ FoldNameChar(*p)) * 0x100000001B3u;
  return hash;
}

std::uint32_t PackedInput(std::uint8_t* dest, std::uint32_t count) {
  ArchiveReaderState& r = ArchiveReader;
  if (count == 0) return 0;
  const std::uint32_t wanted = std::min(count, r.packedLeft);
  const std::uint32_t got = wanted ? ReadBytes(dest, wanted) : 0;
  r.packedLeft -= got;
  // Only whole blocks can be deciphered; a partial block exists only in damaged data and is
  // left as it is (it then fails the CRC-32 test).
  if (r.cipherVersion >= 20) {
    for (std::uint32_t i = 0; i + CipherBlockSize <= got; i += CipherBlockSize) {
      if (!r.checkBlockTaken) std::memcpy(r.checkCipherText, dest + i, CipherBlockSize);
      DecipherBlock(dest + i);
      if (!r.checkBlockTaken) std::memcpy(r.checkPlainText, dest + i, CipherBlockSize);
      r.checkBlockTaken = true;
    }
  }
  return got;
}

std::uint32_t PackedInputReader(void*, std::uint8_t* dest, std::uint32_t count) { return PackedInput(dest, count); }
