// kelvarin-arc: the show's archive tool. A thin main over the archive library.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/arc/add_command.h"
#include "tools/arc/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const ArcOptions&);
  const char* usage;
};

constexpr Command Commands[] = {
    {"l", ListCommand, "l ARCHIVE                   list the entries"},
    {"t", TestCommand, "t ARCHIVE...                test every entry"},
    {"x", ExtractCommand, "x ARCHIVE [NAME...] [-o DIR] extract entries (all when no NAME)"},
    {"p", PrintCommand, "p ARCHIVE NAME              write one entry to standard output"},
};

int Usage() {
  std::fprintf(stderr, "usage: kelvarin-arc COMMAND ARGUMENTS... [-p PASSWORD] [--standard-keys]\n");
  for (const Command& c : Commands) std::fprintf(stderr, "  %s\n", c.usage);
  std::fprintf(stderr, "  a ARCHIVE FILE... [-s] [-m0..-m5] [-mm|-mm-] [--alt-marker]  create an archive\n");
  std::fprintf(stderr,
               "  -p PASSWORD      password of enciphered entries\n"
               "  --standard-keys  the cipher's standard initial keys (archives of other programs)\n");
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "a") == 0) return AddCommand(argc, argv, 2);
  // Options may come before the command too: the command is the first other argument.
  auto options = ParseArcOptions(argc, argv, 1);
  if (!options) return ExitUsage;
  if (options->arguments.empty()) return Usage();
  const std::string command = options->arguments.front();
  options->arguments.erase(options->arguments.begin());
  for (const Command& c : Commands)
    if (command == c.name) return c.run(*options);
  ArcError("unknown command " + command);
  return Usage();
}
