/*
 * Writes one archive entry's bytes to standard output for the p command. ReadEntry unpacks the
 * entry into memory first.
 */
#include <cstdio>

#include "tools/arc/commands.h"
#include "tools/arc/entry_reading.h"

int PrintCommand(const ArcOptions& options) {
  if (options.arguments.size() != 2) {
    ArcError("p needs ARCHIVE and NAME");
    return ExitUsage;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadEntry(options, options.arguments[0], options.arguments[1], &bytes)) return ExitFailure;
  // The flush is checked as well, so a write error still buffered in stdout gives a failure
  // status.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    ArcError("cannot write to standard output");
    return ExitFailure;
  }
  return ExitOk;
}
