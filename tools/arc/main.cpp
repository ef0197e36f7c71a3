// kelvarin-arc: the show's archive tool. A thin main over the archive library.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/stop_signals.h"
#include "tools/arc/add_command.h"
#include "tools/arc/commands.h"
#include "tools/cli/standard_options.h"

namespace {

// One command word and the function that runs it with the parsed options.
struct Command {
  const char* name;
  int (*run)(const ArcOptions&);
};

// main searches this table in order. "a" is not in it because main hands it raw arguments before
// option parsing, so "a" is only recognised as the very first argument.
constexpr Command Commands[] = {
    {"l", ListCommand}, {"t", TestCommand}, {"x", ExtractCommand}, {"p", PrintCommand}};

constexpr ProgramText kProgram{
    "kelvarin-arc",
    "usage: kelvarin-arc COMMAND ARGUMENTS... [-p PASSWORD] [--standard-keys]\n"
    "  l ARCHIVE                   list the entries\n"
    "  t ARCHIVE...                test every entry\n"
    "  x ARCHIVE [NAME...] [-o DIR] extract entries (all when no NAME)\n"
    "  p ARCHIVE NAME              write one entry to standard output\n"
    "  a ARCHIVE FILE... [-s] [-m0..-m5] [-mm|-mm-] [--alt-marker]  create an archive\n"
    "  -p PASSWORD      password of enciphered entries\n"
    "  --standard-keys  the cipher's standard initial keys (archives of other programs)\n"
    "  --               ends the options: names after it may start with '-'\n"};

int Usage() {
  std::fwrite(kProgram.usage.data(), 1, kProgram.usage.size(), stderr);
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version requests are answered before the argument count is checked, so they work with
  // no command.
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  if (argc < 2) return Usage();
  HandleStopSignals(StopMode::Now);
  // AddCommand gets argv itself with its start index 2, because its options (-s, -m0..-m5,
  // --alt-marker) differ from the shared ones.
  if (std::strcmp(argv[1], "a") == 0) return AddCommand(argc, argv, 2);
  // Options may come before the command too: the command is the first other argument.
  auto options = ParseArcOptions(argc, argv, 1);
  if (!options) return ExitUsage;
  if (options->arguments.empty()) return Usage();
  const std::string command = options->arguments.front();
  // The command word is removed so each command sees only its own arguments. For example, "l
  // show.arc" leaves the arguments {"show.arc"}.
  options->arguments.erase(options->arguments.begin());
  for (const Command& c : Commands)
    if (command == c.name) return c.run(*options);
  // An unknown command is reported first, and then the usage text follows.
  ArcError("unknown command " + command);
  return Usage();
}
