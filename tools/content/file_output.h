// Writing generated files, creating their folder first.
#pragma once

#include <string>

namespace content {

// Returns false (after printing why) when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace content
