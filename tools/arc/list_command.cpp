/*
 * Prints the entry table for the l command. ListEntries fills an ArchiveListing, and each entry
 * becomes one row, with the method and ratio columns formatted by the two helpers. A listing that
 * stopped part way is still printed if any entries were read, but the exit status then reports
 * failure.
 */
#include <cstdio>
#include <string>

#include "tools/arc/commands.h"
#include "tools/arc/entry_reading.h"

namespace {

std::string MethodName(std::uint8_t method) {
  // 0x30 is shown as "store". 0x31 to 0x35 become m1 to m5, so 0x33 gives "m3". Any other byte is
  // shown in hex, so 0x2F gives "0x2F".
  if (method == 0x30) return "store";
  char text[8];
  if (method > 0x30 && method <= 0x35)
    std::snprintf(text, sizeof text, "m%d", method - 0x30);
  else
    std::snprintf(text, sizeof text, "0x%02X", method);
  return text;
}

std::string Ratio(const ArchiveEntryInfo& e) {
  // An unpacked size of zero would divide by zero, so the column shows "-".
  if (e.unpSize == 0) return "-";
  char text[16];
  // The packed size is widened to 64 bits before multiplying by 100, so large sizes cannot
  // overflow. For example, 250 packed of 1000 unpacked prints "25%".
  std::snprintf(text, sizeof text, "%u%%", unsigned(std::uint64_t(e.packSize) * 100 / e.unpSize));
  return text;
}

}  // namespace

int ListCommand(const ArcOptions& options) {
  if (options.arguments.size() != 1) {
    ArcError("l needs exactly one ARCHIVE");
    return ExitUsage;
  }
  const std::string& archive = options.arguments[0];
  ArchiveListing listing;
  const bool complete = ListEntries(archive, listing);
  // A failed read with no entries leaves nothing worth printing, so it fails before the header.
  if (!complete && listing.entries.empty()) return ExitFailure;

  std::printf("Archive %s%s\n", archive.c_str(), listing.solidArchive ? " (solid)" : "");
  std::printf("%10s %10s %5s %-8s %3s %-6s %-5s %s\n", "Packed", "Size", "Ratio", "CRC-32", "Ver",
              "Method", "Flags", "Name");
  for (const ArchiveEntryInfo& e : listing.entries) {
    // Flags join in the order D, S, E. An entry with none prints "-" so the column is never blank.
    const std::string flags = std::string(e.directory ? "D" : "") + (e.solid ? "S" : "") + (e.enciphered ? "E" : "");
    std::printf("%10u %10u %5s %08X %3u %-6s %-5s %s\n", e.packSize, e.unpSize, Ratio(e).c_str(), e.fileCrc,
                unsigned(e.unpVer), MethodName(e.method).c_str(), flags.empty() ? "-" : flags.c_str(),
                DisplayName(e.name).c_str());
  }
  std::printf("%zu entries\n", listing.entries.size());
  if (listing.stoppedAtOldSubblock)
    ArcError(archive + ": an old-style subblock ends the entries that can be read");
  // The rows above are printed even when the read stopped early, but an incomplete listing still
  // exits with failure.
  return complete ? ExitOk : ExitFailure;
}
