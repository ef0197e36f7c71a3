// Drives the archive reader with arbitrary archive bytes, entry names and passwords.
// Input: [options][name length][password length][name][password][archive bytes]; option
// bit 0 picks the standard initial key words. Besides the given name, the first entries the
// listing finds are read too, so that mutations reach the decoder without guessing names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/entry_list.h"
#include "archive/reader.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  std::string("/kv-fuzz-archive-") + std::to_string(getpid());
  return path;
}

void Read(const std::string& name, const std::string& password, bool standardKeys) {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  const char* pw = password.empty() ? nullptr : password.c_str();
  const int ok = standardKeys
                     ? ReadArchiveEntryWithKeys(&data, &size, name.c_str(), ArchivePath().c_str(), pw, StandardKeyWords)
                     : ReadArchiveEntry(&data, &size, name.c_str(), ArchivePath().c_str(), pw);
  if (ok ? data == nullptr : (data != nullptr || size != 0)) std::abort();
  if (ok && size > 0) {
    volatile std::uint8_t sink = data[0] ^ data[size - 1];  // the whole buffer must be addressable
    (void)sink;
  }
  std::free(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool standardKeys = data[0] & 1;
  const std::size_t nameLength = data[1], passwordLength = data[2];
  if (size < 3 + nameLength + passwordLength) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 3), nameLength);
  const std::string password(reinterpret_cast<const char*>(data + 3 + nameLength), passwordLength);
  const std::uint8_t* archive = data + 3 + nameLength + passwordLength;
  const std::size_t archiveSize = size - 3 - nameLength - passwordLength;

  std::FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(archive, 1, archiveSize, file);
  std::fclose(file);

  Read(name, password, standardKeys);
  ArchiveListing listing;
  ListArchiveEntries(ArchivePath().c_str(), listing);
  for (std::size_t i = 0; i < listing.entries.size() && i < 3; ++i)
    Read(listing.entries[i].name, password, standardKeys);
  return 0;
}
