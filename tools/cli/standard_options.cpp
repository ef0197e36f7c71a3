/*
 * AnswerHelpOrVersion scans the arguments up to "--" and answers the first --help or --version it
 * meets. OperandsOnly keeps every other argument and reports the first one that looks like an
 * option through UsageError.
 */
#include "tools/cli/standard_options.h"

#include <cstdio>

const char* ProjectVersion() { return KELVARIN_VERSION; }

int PrintVersion(std::string_view name) {
  std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(), ProjectVersion());
  return 0;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv,
                                       const ProgramText& program) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments after "--" are operands, so a file named --help there is not taken for the flag.
    if (arg == "--") break;
    if (arg == "--help") {
      std::fwrite(program.usage.data(), 1, program.usage.size(), stdout);
      return 0;
    }
    if (arg == "--version") return PrintVersion(program.name);
  }
  return std::nullopt;
}

int UsageError(const ProgramText& program, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n\n%.*s", static_cast<int>(program.name.size()),
               program.name.data(), message.c_str(), static_cast<int>(program.usage.size()),
               program.usage.data());
  return kExitUsage;
}

std::optional<std::vector<std::string>> OperandsOnly(int argc, const char* const* argv,
                                                     const ProgramText& program) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      UsageError(program, "unknown option '" + arg + "'");
      return std::nullopt;
    } else {
      operands.push_back(arg);
    }
  }
  return operands;
}
