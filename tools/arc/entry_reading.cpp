/*
 * Wraps the archive reader for the tool. ReadEntry takes the password and key words from the
 * options, then reads or only tests one entry and copies the bytes into the caller's vector.
 * ListEntries lists the archive. Both report failures through ArcError with the text for
 * ArchiveFailure.
 */
#include "tools/arc/entry_reading.h"

#include <cstdlib>

#include "archive/reader.h"

bool ReadEntry(const ArcOptions& options, const std::string& archive, const std::string& name,
               std::vector<std::uint8_t>* bytes) {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  // An empty password is passed as null.
  const char* password = options.password.empty() ? nullptr : options.password.c_str();
  const CipherKeyWords& keys = options.standardKeys ? StandardKeyWords : ShowKeyWords;
  // Without a place for the bytes the entry is only checked, which spares filling a buffer
  // of its size.
  const int ok = bytes ? ReadArchiveEntryWithKeys(&data, &size, name.c_str(), archive.c_str(), password, keys)
                       : TestArchiveEntry(&size, name.c_str(), archive.c_str(), password, keys);
  if (!ok) {
    ArcError(archive + ": " + DisplayName(name) + ": " + ArchiveErrorText(ArchiveFailure()));
    return false;
  }
  if (bytes) bytes->assign(data, data + size);
  // When only testing, `data` stays null, and freeing null does nothing.
  std::free(data);
  return true;
}

bool ListEntries(const std::string& archive, ArchiveListing& listing) {
  if (ListArchiveEntries(archive.c_str(), listing)) return true;
  ArcError(archive + ": " + ArchiveErrorText(ArchiveFailure()));
  return false;
}
