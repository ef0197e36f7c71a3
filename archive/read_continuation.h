// Internal: what a successful read leaves for the next read of the same archive, and the
// rule by which that read may continue from it instead of starting at the archive's start.
//
// A continued read must give exactly what a fresh read gives. A fresh read of a later entry
// would walk the same blocks and decode the same entries up to where the earlier read
// stopped, and reach the same decoder state, provided that
//   - the archive is the same (its identity: path, device, inode, size, times);
//   - the wanted name matches none of the entries already passed (else a fresh read would
//     stop at that earlier entry);
//   - the entries already decoded would be deciphered the same way, which depends on the
//     password and the initial key words.
// File systems stamp times coarsely, so a file rewritten in place at the same size within a
// few milliseconds keeps its identity: before it continues, a read walks the headers up to
// where the earlier read stopped again (no data) and compares their digest.
// For the last point the state keeps no password and no key: only whether its entries were
// deciphered at all, and for the last deciphered one its first 16 bytes before and after
// deciphering. A later read with a password must decipher that block to the same bytes.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "archive/archive_source.h"
#include "archive/cipher.h"

enum class CipherUse {
  None,             // no entry of the state depends on the password
  WithoutPassword,  // enciphered entries were decoded as they are, without a password
  WithPassword,     // enciphered entries were deciphered; the check block tells with what
};

struct KeptRead {
  bool valid = false;
  ArchiveIdentity identity;
  std::uint64_t nextBlock = 0;  // the block after the last entry read
  std::uint32_t headerDigest = 0;  // of the headers walked up to nextBlock
  bool decodedBefore = false;   // a compressed entry was decoded: a solid entry continues it
  std::unordered_set<std::uint64_t> passedNames;  // NameKey of every entry walked
  CipherUse cipherUse = CipherUse::None;
  std::uint8_t checkCipherText[CipherBlockSize] = {};
  std::uint8_t checkPlainText[CipherBlockSize] = {};
};

extern KeptRead Kept;

// Forgets the kept state (the decoder's window stays allocated for reuse).
void ForgetKeptRead();

// The cipher set-up of the current read, made once for all its entries from the password
// and the initial key words, and wiped at the end of the read.
void ResetReadKey();
// Sets ArchiveCipher to the read's key set-up, making it on first use.
void StartEntryCipher(const char* password, const CipherKeyWords& keyWords);

// True when a read of `wantedName` with this password and these key words may continue the
// kept state of the archive `identity`.
bool MayContinue(const ArchiveIdentity& identity, const char* wantedName, const char* password,
                 const CipherKeyWords& keyWords);
