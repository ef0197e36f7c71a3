/*
 * Implements `x`. It lists the archive and reports each requested name that matches no entry. Then
 * it extracts each matching entry, or every entry when none is named, below the output directory,
 * using the path SafeRelativePath derives from the entry's name. A listing cut short still
 * extracts the entries seen but counts as one failure; the exit status is ExitOk only with no
 * failures.
 */
#include <cstdio>
#include <filesystem>
#include <optional>

#include "archive/reader.h"
#include "tools/arc/commands.h"
#include "tools/arc/entry_reading.h"

namespace fs = std::filesystem;

namespace {

// The path an entry is written to, below the output folder. Names that would climb out of
// it ("..") are refused; leading separators and drive letters are dropped.
std::optional<fs::path> SafeRelativePath(const std::string& storedName) {
  const std::string stored = DisplayName(storedName);
  // A drive prefix is dropped: "C:dir\\a.txt" becomes "dir/a.txt".
  const bool drive = stored.size() >= 2 && stored[1] == ':';
  std::string name = drive ? stored.substr(2) : stored;
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path result;
  std::size_t start = 0;
  // The `<=` keeps the part after the last separator. "/etc//./x" yields etc/x, while a name such
  // as "/" or "." leaves the path empty and is refused.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") result /= part;
    start = end + 1;
  }
  if (result.empty()) return std::nullopt;
  return result;
}

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // "wb" truncates a file already at the target.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write; the result is false if either step fails.
  return std::fclose(file) == 0 && written;
}

bool ExtractEntry(const ArcOptions& options, const std::string& archive, const ArchiveEntryInfo& entry) {
  const auto relative = SafeRelativePath(entry.name);
  if (!relative) {
    ArcError(archive + ": " + DisplayName(entry.name) + ": unsafe name, not extracted");
    return false;
  }
  const fs::path target = fs::path(options.outputDir.empty() ? "." : options.outputDir) / *relative;
  std::error_code error;
  // A directory entry creates itself; a file creates its parent.
  fs::create_directories(entry.directory ? target : target.parent_path(), error);
  if (error) {
    ArcError(target.string() + ": " + error.message());
    return false;
  }
  if (entry.directory) return true;
  std::vector<std::uint8_t> bytes;
  if (!ReadEntry(options, archive, entry.name, &bytes)) return false;
  if (!WriteFile(target, bytes)) {
    ArcError(target.string() + ": cannot write");
    return false;
  }
  std::printf("%s\n", target.string().c_str());
  return true;
}

}  // namespace

int ExtractCommand(const ArcOptions& options) {
  if (options.arguments.empty()) {
    ArcError("x needs an ARCHIVE");
    return ExitUsage;
  }
  const std::string& archive = options.arguments[0];
  ArchiveListing listing;
  const bool complete = ListEntries(archive, listing);
  // A listing that failed before any entry gives nothing to extract.
  if (!complete && listing.entries.empty()) return ExitFailure;

  int failures = complete ? 0 : 1;
  const std::vector<std::string> names(options.arguments.begin() + 1, options.arguments.end());
  for (const std::string& name : names) {
    bool known = false;
    // A missing name is counted as a failure, but extraction of the other names continues.
    for (const ArchiveEntryInfo& e : listing.entries) known = known || NamesMatch(name.c_str(), e.name.c_str());
    if (!known) {
      ArcError(archive + ": " + name + ": " + ArchiveErrorText(ArchiveError::NotFound));
      ++failures;
    }
  }
  for (const ArchiveEntryInfo& e : listing.entries) {
    bool wanted = names.empty();
    for (const std::string& name : names) wanted = wanted || NamesMatch(name.c_str(), e.name.c_str());
    // Each entry that fails adds one failure, and the loop goes on with the rest.
    if (wanted && !ExtractEntry(options, archive, e)) ++failures;
  }
  return failures == 0 ? ExitOk : ExitFailure;
}
