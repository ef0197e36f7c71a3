// What every program of the project does alike on its command line: --help prints the
// program's usage on standard output and --version its name and the project's version, both
// ending the program with status 0; usage errors go to standard error with status 2; and a
// program that takes only operands (file and folder names) refuses an argument that looks
// like an option instead of taking it for a name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kExitUsage = 2;

struct ProgramText {
  std::string_view name;   // as the program is called, e.g. "kelvarin-arc"
  std::string_view usage;  // the whole usage text, ending in a newline
};

// The project's version, e.g. "1.0.0".
const char* ProjectVersion();

// Prints "NAME VERSION" on standard output; returns the exit status (0).
int PrintVersion(std::string_view name);

// When an argument before a "--" is exactly --help or --version, prints the answer on
// standard output and returns the exit status (0); otherwise returns nothing. It looks at
// every argument, so "--help" given as an option's value also asks for the help.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv,
                                       const ProgramText& program);

// Prints "NAME: MESSAGE", a blank line and the usage on standard error; returns kExitUsage.
int UsageError(const ProgramText& program, const std::string& message);

// The operands of a program that has no options besides --help and --version: every argument
// after the program's name. "--" ends the options, so that a name may start with '-'; before
// it, any argument starting with '-' other than "-" itself is an unknown option, reported
// through UsageError, and nothing is returned.
std::optional<std::vector<std::string>> OperandsOnly(int argc, const char* const* argv,
                                                     const ProgramText& program);
