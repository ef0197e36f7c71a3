/*
 * Keeps what a later read needs to go on from an earlier one, and caches the cipher key set up for
 * a password. MayContinue allows going on only for the same archive identity and a wanted name not
 * yet passed. With a password, it also deciphers the kept check block under the current key and
 * compares it with the plain text recorded earlier. ForgetKeptRead and ResetReadKey wipe this
 * state.
 */
#include "archive/read_continuation.h"

#include <string.h>

#include <cstring>

#include "archive/archive_state.h"

KeptRead Kept;

namespace {

// A copy of ArchiveCipher taken right after key set-up, so later entries start from it without
// calling SetCipherKey again.
ArchiveCipherState ReadKey;
bool ReadKeyReady = false;

// Key material is cleared with a call the compiler may not drop.
void Wipe(void* bytes, std::size_t size) { explicit_bzero(bytes, size); }

}  // namespace

void ForgetKeptRead() {
  Kept.valid = false;
  Kept.identity = {};
  Kept.nextBlock = 0;
  Kept.headerDigest = 0;
  Kept.decodedBefore = false;
  Kept.passedNames.clear();
  Kept.cipherUse = CipherUse::None;
  Wipe(Kept.checkCipherText, sizeof Kept.checkCipherText);
  Wipe(Kept.checkPlainText, sizeof Kept.checkPlainText);
}

void ResetReadKey() {
  if (ReadKeyReady) Wipe(&ReadKey, sizeof ReadKey);
  ReadKeyReady = false;
}

// Once ReadKeyReady is set, password and keyWords are ignored, so ResetReadKey has to run first
// whenever they change.
void StartEntryCipher(const char* password, const CipherKeyWords& keyWords) {
  // The set-up depends only on the password and the initial words, not on the entry.
  if (!ReadKeyReady) {
    SetCipherKey(password, keyWords);
    std::memcpy(&ReadKey, &ArchiveCipher, sizeof ReadKey);
    ReadKeyReady = true;
  }
  std::memcpy(&ArchiveCipher, &ReadKey, sizeof ArchiveCipher);
}

bool MayContinue(const ArchiveIdentity& identity, const char* wantedName, const char* password,
                 const CipherKeyWords& keyWords) {
  if (!Kept.valid || !(Kept.identity == identity)) return false;
  // Names are compared by their folded hash, so a name already passed cannot be reached by reading
  // on.
  if (Kept.passedNames.count(NameKey(wantedName))) return false;
  const bool withPassword = password[0] != '\0';
  switch (Kept.cipherUse) {
    case CipherUse::None: return true;
    case CipherUse::WithoutPassword: return !withPassword;
    case CipherUse::WithPassword: {
      if (!withPassword) return false;
      std::uint8_t block[CipherBlockSize];
      std::memcpy(block, Kept.checkCipherText, sizeof block);
      StartEntryCipher(password, keyWords);
      DecipherBlock(block);
      const bool same = std::memcmp(block, Kept.checkPlainText, sizeof block) == 0;
      Wipe(block, sizeof block);
      return same;
    }
  }
  return false;
}
