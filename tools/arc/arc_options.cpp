/*
 * Shares error printing and the option parsing used by the reading commands: one pass sorts argv
 * into flags, -p and -o values and plain arguments, stopping at the first bad option.
 */
#include "tools/arc/arc_options.h"

#include <cstdio>

void ArcError(const std::string& message) { std::fprintf(stderr, "kelvarin-arc: %s\n", message.c_str()); }

std::optional<ArcOptions> ParseArcOptions(int argc, char** argv, int first) {
  ArcOptions options;
  bool optionsEnded = false;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options.arguments.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--standard-keys") {
      options.standardKeys = true;
    } else if (arg == "-p" || arg == "-o") {
      // A -p or -o given as the last argument has no value and is an error.
      if (i + 1 >= argc) {
        ArcError("option " + arg + " needs a value");
        return std::nullopt;
      }
      (arg == "-p" ? options.password : options.outputDir) = argv[++i];
    } else {
      ArcError("unknown option " + arg);
      return std::nullopt;
    }
  }
  return options;
}
