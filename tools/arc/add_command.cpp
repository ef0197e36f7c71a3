/*
 * Implements `a`, building an archive from named files. It parses its own option set into writer
 * options and reads SOURCE_DATE_EPOCH. Each file is then loaded whole into a WriterEntry with a
 * DOS time stamp and a normalised mode. WriteArchive builds the archive in memory, which is saved
 * under a temporary name and renamed into place. Any file that fails to load ends the command
 * before anything is written; after saving, one line per entry shows its name, size, packed size
 * and method.
 */
#include "tools/arc/add_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "archive/writer.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/stop_signals.h"
#include "tools/arc/arc_options.h"
#include "tools/arc/commands.h"

namespace {

struct AddOptions {
  WriterOptions writer;
  std::string archive;
  std::vector<std::string> files;
};

// Options may come anywhere. "-", an empty argument and anything not starting with '-' are plain
// arguments, and after "--" everything is. The first plain argument names the archive and the rest
// are files. "-m3" sets level 3; "-m6" falls through to "unknown option".
std::optional<AddOptions> ParseAddOptions(int argc, char** argv, int first) {
  AddOptions options;
  bool optionsEnded = false;
  std::vector<std::string> arguments;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      arguments.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-p") {
      if (i + 1 >= argc) {
        ArcError("option -p needs a value");
        return std::nullopt;
      }
      options.writer.password = argv[++i];
    } else if (arg == "--standard-keys") {
      options.writer.keyWords = StandardKeyWords;
    } else if (arg == "--alt-marker") {
      options.writer.altMarker = true;
    } else if (arg == "-s") {
      options.writer.solid = true;
    } else if (arg == "-mm") {
      options.writer.multimedia = MultimediaChoice::Always;
    } else if (arg == "-mm-") {
      options.writer.multimedia = MultimediaChoice::Never;
    } else if (arg.size() == 3 && arg[1] == 'm' && arg[2] >= '0' && arg[2] <= '5') {
      options.writer.level = arg[2] - '0';
    } else {
      ArcError("unknown option " + arg);
      return std::nullopt;
    }
  }
  // Fewer than two plain arguments is a usage error.
  if (arguments.size() < 2) {
    ArcError("a needs an archive name and at least one file");
    return std::nullopt;
  }
  options.archive = arguments[0];
  options.files.assign(arguments.begin() + 1, arguments.end());
  return options;
}

// SOURCE_DATE_EPOCH, when set, stamps every entry alike so that builds are reproducible.
bool FixedTime(std::optional<std::time_t>& fixed) {
  // When the variable is unset or empty, no fixed time is used and this still succeeds.
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text || !*text) return true;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // Refuses trailing text such as "12abc", out-of-range values (strtoll sets ERANGE) and negative
  // numbers.
  if (errno != 0 || *end != '\0' || value < 0) {
    ArcError(std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + text);
    return false;
  }
  fixed = static_cast<std::time_t>(value);
  return true;
}

std::uint32_t DosTimeOf(std::time_t when, bool utc) {
  std::tm fields{};
  // If the time cannot be broken into fields, the stamp becomes 1980-01-01 00:00:00.
  if (!(utc ? gmtime_r(&when, &fields) : localtime_r(&when, &fields))) return DosTime(1980, 1, 1, 0, 0, 0);
  return DosTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                 fields.tm_min, fields.tm_sec);
}

bool LoadFile(const std::string& path, const std::optional<std::time_t>& fixedTime,
              WriterEntry& entry) {
  // The descriptor is checked, not the name: a FIFO put there is refused, never waited on.
  const int fd = OpenRegularFile(path.c_str());
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    // errno is saved before close can change it. EINVAL is reported as "not a regular file",
    // anything else with its system message.
    const int error = errno;
    if (fd >= 0) close(fd);
    ArcError(error == EINVAL ? "not a regular file: " + path
                             : "cannot read " + path + ": " + std::strerror(error));
    return false;
  }
  // On success the FILE takes over the descriptor and fclose closes it; on failure the descriptor
  // is closed by hand.
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    ArcError("cannot read " + path + ": " + std::strerror(errno));
    close(fd);
    return false;
  }
  entry.name = path;
  entry.data.clear();
  // Reads in 64 KiB chunks until fread returns 0. ferror then tells a read error from the end of
  // the file.
  std::uint8_t buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    entry.data.insert(entry.data.end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    ArcError("cannot read " + path);
    return false;
  }
  // A fixed time is converted as UTC so it gives the same stamp in every time zone; a file's own
  // mtime is converted as local time.
  entry.dosTime = fixedTime ? DosTimeOf(*fixedTime, true) : DosTimeOf(info.st_mtime, false);
  // Plain Unix permissions, normalised so that the umask of a checkout changes nothing.
  entry.attributes = (info.st_mode & 0111) ? 0100755 : 0100644;
  return true;
}

// Writes to a temporary name beside the archive and renames it over the final name, so
// that no half-written archive is ever found under that name.
bool SaveAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // mkstemp replaces the XXXXXX in place, so `temporary` ends up holding the created name.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    ArcError("cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  // Ended by a signal while writing, the tool leaves no temporary file behind.
  const int stopTicket = RemoveIfStopped(temporary);
  // The umask can only be read by setting it, so it is set to 0 and restored at once. With a mask
  // of 022 the file gets 0644 instead of mkstemp's 0600.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A write returning 0 counts as failure, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Kept because close may overwrite errno. The message prefers the current errno and falls back
  // to the saved one.
  const int savedErrno = errno;
  // close runs even after a failed write, so the descriptor is always released.
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ArcError("cannot write " + path + ": " + std::strerror(errno ? errno : savedErrno));
    unlink(temporary.c_str());
  }
  // Runs after either the rename or the unlink, when no temporary file remains to remove on a
  // stop.
  ForgetOnStop(stopTicket);
  return ok;
}

// "stored" takes precedence. A channel count of 1 to 4 picks its entry in kAudio; otherwise the
// method is "LZ".
const char* Method(const WrittenEntry& w) {
  static const char* const kAudio[] = {"", "audio 1 ch", "audio 2 ch", "audio 3 ch", "audio 4 ch"};
  return w.stored ? "stored" : w.audioChannels > 0 ? kAudio[w.audioChannels] : "LZ";
}

}  // namespace

// Bad options or a bad SOURCE_DATE_EPOCH give ExitUsage. A file that cannot be read, a failing
// WriteArchive or a failed save give ExitFailure.
int AddCommand(int argc, char** argv, int first) {
  const auto options = ParseAddOptions(argc, argv, first);
  if (!options) return ExitUsage;
  std::optional<std::time_t> fixedTime;
  if (!FixedTime(fixedTime)) return ExitUsage;

  // `entries` runs parallel to `files`, and the printing loop reads written[i] for each entry.
  std::vector<WriterEntry> entries(options->files.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!LoadFile(options->files[i], fixedTime, entries[i])) return ExitFailure;

  std::vector<std::uint8_t> archive;
  std::string error;
  std::vector<WrittenEntry> written;
  if (!WriteArchive(entries, options->writer, archive, error, &written)) {
    ArcError(error);
    return ExitFailure;
  }
  if (!SaveAtomically(options->archive, archive)) return ExitFailure;
  // Printing happens only after the archive is saved under its final name.
  for (std::size_t i = 0; i < entries.size(); ++i)
    std::printf("%-40s %10zu -> %10u  %s\n", entries[i].name.c_str(), entries[i].data.size(),
                written[i].packSize, Method(written[i]));
  return ExitOk;
}
