// Reading what commands print, for the capture program's tests: a command's whole output
// and the numbers in it.
#pragma once

#include <string>

// What `command` (run by the shell) prints on standard output and error together.
std::string Output(const std::string& command);

// The number after the last `key` in `text`, or -1 when `key` is not there.
double NumberAfter(const std::string& text, const std::string& key);
