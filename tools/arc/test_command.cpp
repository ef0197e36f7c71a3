/*
 * Tests every archive named for the t command. It lists each archive's entries and reads every
 * non-directory entry without keeping its bytes, counting failures across all archives.
 */
#include <cstdio>

#include "tools/arc/commands.h"
#include "tools/arc/entry_reading.h"

int TestCommand(const ArcOptions& options) {
  if (options.arguments.empty()) {
    ArcError("t needs at least one ARCHIVE");
    return ExitUsage;
  }
  int failures = 0;
  for (const std::string& archive : options.arguments) {
    ArchiveListing listing;
    // A listing that fails still counts as a failure, but the entries it did read are still
    // tested.
    if (!ListEntries(archive, listing)) ++failures;
    for (const ArchiveEntryInfo& e : listing.entries) {
      if (e.directory) continue;
      // The nullptr target means the entry is read and checked only, not stored.
      if (ReadEntry(options, archive, e.name, nullptr))
        std::printf("%s: %s: OK\n", archive.c_str(), DisplayName(e.name).c_str());
      else
        ++failures;
    }
  }
  if (failures > 0) {
    ArcError(std::to_string(failures) + (failures == 1 ? " failure" : " failures"));
    return ExitFailure;
  }
  return ExitOk;
}
