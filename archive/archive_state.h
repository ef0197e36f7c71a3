// Internal: the reader's process-wide state record and the container walk that both the
// entry read and the entry listing use. Depends on archive_source.h, cipher.h and reader.h.
#pragma once

#include <cstdint>

#include "archive/archive_source.h"
#include "archive/cipher.h"
#include "archive/reader.h"

constexpr std::uint8_t BlockMain = 0x73;
constexpr std::uint8_t BlockFile = 0x74;
constexpr std::uint8_t BlockOldSubblock = 0x77;

constexpr std::uint16_t MainFlagSolid = 0x0008;
constexpr std::uint16_t FileFlagSolid = 0x0010;
constexpr std::uint16_t FileFlagEnciphered = 0x0004;
constexpr std::uint16_t FileFlagDirectoryMask = 0x00E0;
constexpr std::uint16_t BlockFlagHasData = 0x8000;

constexpr std::uint32_t MarkerSize = 7;
constexpr std::uint32_t BlockHeadSize = 7;
constexpr std::uint32_t MainHeaderSize = 13;
constexpr std::uint32_t FileHeaderSize = 32;
constexpr std::uint32_t MaxNameLength = 259;
constexpr std::uint8_t MethodStored = 0x30;
// No entry of this size or more is read into memory.
constexpr std::uint32_t MaxEntrySize = 1u << 30;

struct MainHeader {
  std::uint16_t headCrc;
  std::uint8_t headType;
  std::uint16_t headFlags;
  std::uint16_t headSize;
  std::uint16_t reserved1;
  std::uint32_t reserved2;
};

struct FileHeader {
  std::uint16_t headCrc;
  std::uint8_t headType;
  std::uint16_t headFlags;
  std::uint16_t headSize;
  std::uint32_t packSize;
  std::uint32_t unpSize;
  std::uint8_t hostOs;
  std::uint32_t fileCrc;
  std::uint32_t fileTime;
  std::uint8_t unpVer;
  std::uint8_t method;
  std::uint16_t nameSize;
  std::uint32_t attributes;
};

struct BlockRecord {
  std::uint16_t headCrc;
  std::uint8_t headType;
  std::uint16_t headFlags;
  std::uint16_t headSize;
  std::uint32_t dataSize;
};

struct ArchiveReaderState {
  char wantedName[MaxNameLength + 1];
  char password[MaxPasswordLength + 1];
  CipherKeyWords keyWords;
  ArchiveSource source;
  std::uint64_t position;  // where the next read of the walk or the packed input starts
  std::uint32_t headerDigest;  // running CRC-32 of every header and name the walk has read
  std::uint64_t blockStart;
  std::uint64_t nextBlock;
  MainHeader mainHeader;
  FileHeader fileHeader;
  char entryName[MaxNameLength + 1];
  std::uint32_t entryNameLength;  // bytes of the name kept (a stored name may hold a 0 byte)
  BlockRecord blockRecord;
  bool found;
  bool checkOnly;          // the wanted entry is decoded and checked, not handed over
  std::uint8_t* output;    // null while a checked-only entry is decoded
  std::uint32_t* written;
  std::uint32_t entryCrc;  // running CRC-32 of the wanted entry's decoded bytes
  bool entryCrcDone;       // entryCrc covers all of them (a decoded entry, not a stored one)
  std::uint32_t packedLeft;
  int cipherVersion;
  // The first block of the entry being read, as enciphered and as deciphered, when one was.
  bool checkBlockTaken;
  std::uint8_t checkCipherText[CipherBlockSize];
  std::uint8_t checkPlainText[CipherBlockSize];
  ArchiveError failure;
};

extern ArchiveReaderState ArchiveReader;

// Takes `source` as the archive, checks its marker and main header and leaves the position
// at the first block after the main header. False (failure set) when it is no archive.
bool OpenArchive(const ArchiveSource& source);

// Steps to the next file header (other blocks are passed over) and reads it and its name.
// Returns a positive count when a file header or an old subblock (0x77) was found, 0 at the
// end of the blocks; damaged headers also end the walk, with the failure set.
std::uint32_t FindNextFileHeader();

// A hash of a name as NamesMatch compares it: names that match have equal keys.
std::uint64_t NameKey(const char* name);

// The first byte of the current entry's packed data, and how many of its packed bytes
// the file really holds.
std::uint64_t EntryDataStart();
std::uint64_t EntryDataAvailable();

// Reads up to `count` packed bytes of the current entry, deciphering whole blocks when the
// entry is enciphered. Returns the bytes delivered.
std::uint32_t PackedInput(std::uint8_t* dest, std::uint32_t count);
// PackedInput in the shape the decoder takes.
std::uint32_t PackedInputReader(void* unused, std::uint8_t* dest, std::uint32_t count);
