// kelvarin-arc: the show's archive tool. A thin main over the archive library.
#include <cstdio>
#include <cstring>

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
  for (const Command& c : Commands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    const auto options = ParseArcOptions(argc, argv, 2);
    return options ? c.run(*options) : ExitUsage;
  }
  ArcError(std::string("unknown command ") + argv[1]);
  return Usage();
}
