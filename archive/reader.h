// The show's reader of its asset archive: one named entry of a RAR 2.0 archive into memory.
// Depends on the standard library only (crc32, cipher, decompressor of this folder).
//
// Not reentrant: one read runs at a time (the reader keeps process-wide state).
//
// Every read stands alone to its caller: it gives the bytes and the failure that a read in a
// fresh process would give. Behind that, a read of a solid archive continues the decoding
// where the previous successful read of the same archive stopped, when the wanted entry lies
// ahead of it; in every other case it starts from the archive's beginning. The kept state
// holds no password and no key; it is released by ReleaseArchiveReader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/cipher.h"

// An archive held in memory. Reads of the same bytes (same address, size and generation)
// continue one another as reads of one file do; a caller that changes the bytes in place
// gives them a new generation.
struct ArchiveInMemory {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint64_t generation;
};

// Reads the entry `entryName` (matched by NamesMatch) of the archive at `archivePath`,
// deciphering with `password` (null: none) under the show's initial key words. On success
// returns 1, `*outData` is a heap buffer of exactly `*outSize` bytes (at least one byte is
// allocated, so it is never null), owned by the caller and released with std::free. On
// failure returns 0 with `*outData` null and `*outSize` 0; ArchiveFailure() says why.
int ReadArchiveEntry(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName,
                     const char* archivePath, const char* password);

// The same read with other initial key words, for archives exchanged with other programs.
int ReadArchiveEntryWithKeys(std::uint8_t** outData, std::uint32_t* outSize,
                             const char* entryName, const char* archivePath,
                             const char* password, const CipherKeyWords& keyWords);

// The same read from an archive held in memory.
int ReadArchiveEntryInMemory(std::uint8_t** outData, std::uint32_t* outSize, const char* entryName,
                             const ArchiveInMemory& archive, const char* password,
                             const CipherKeyWords& keyWords);

// Checks the entry as the read of it would (the same failures, the same state kept for the
// next read) without handing its bytes over: a decoded entry's bytes are counted and summed
// as they are produced, so no buffer of the entry's size is filled. On success returns 1
// with `*outSize` the entry's size; on failure 0, `*outSize` 0 and ArchiveFailure() says why.
int TestArchiveEntry(std::uint32_t* outSize, const char* entryName, const char* archivePath, const char* password,
                     const CipherKeyWords& keyWords = ShowKeyWords);
int TestArchiveEntryInMemory(std::uint32_t* outSize, const char* entryName, const ArchiveInMemory& archive,
                             const char* password, const CipherKeyWords& keyWords = ShowKeyWords);

// Frees what the reader keeps between reads (the decoder's window and state). Safe to call
// at any time and more than once; the next read starts afresh.
void ReleaseArchiveReader();

// True when two entry names are the same but for the case of ASCII letters, and with "\",
// "/" and "_" taken as one character.
bool NamesMatch(const char* a, const char* b);

enum class ArchiveError {
  None,
  CannotOpen,       // the file cannot be opened or read
  NotAnArchive,     // neither marker at the start, or no main header after it
  DamagedHeaders,   // header sizes that contradict each other or the file
  NotFound,         // the scan ended without meeting the entry
  OldSubblock,      // a block of type 0x77 ended the scan
  Unsupported,      // unpack version outside 13..20
  TooLarge,         // the entry claims more bytes than its packed data could ever give
  OutOfMemory,
  BadData,          // wrong password or damaged data: the bytes did not come out whole
  BadCrc,           // wrong password or damaged data: the CRC-32 differs
};

// Why the last ReadArchiveEntry (or ListArchiveEntries) failed; None after a success.
ArchiveError ArchiveFailure();
const char* ArchiveErrorText(ArchiveError error);
