/*
 * Runs shell commands for the capture tests and picks numbers out of what they print.
 */
#include "tests/capture/command_output.h"

#include <cstdio>
#include <cstdlib>

std::string Output(const std::string& command) {
  std::string text;
  // Appending 2>&1 sends standard error into the same pipe, so the text holds both streams.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  pclose(pipe);
  return text;
}

double NumberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.rfind(key);
  // atof reads the number right after the last key, giving 0 when none follows.
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size());
}
