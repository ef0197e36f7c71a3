// kelvarin-arc: the options common to every command, and their parsing. Options may stand
// before or after the other arguments; "--" ends them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ArcOptions {
  std::string password;        // -p PASSWORD (empty: none)
  bool standardKeys = false;   // --standard-keys
  std::string outputDir;       // -o DIR (empty: the working directory)
  std::vector<std::string> arguments;  // everything else, in order, after the command
};

// Parses argv[first..argc). On a malformed option returns nothing after printing why.
std::optional<ArcOptions> ParseArcOptions(int argc, char** argv, int first);

// Prints "kelvarin-arc: MESSAGE" on standard error.
void ArcError(const std::string& message);
