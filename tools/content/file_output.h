// Writing generated files: the folder is created, and a file whose bytes are unchanged is
// left alone so that its time stamp does not trigger needless rebuilds downstream.
#pragma once

#include <string>

namespace content {

// Returns false (after printing why) when the file cannot be written.
bool WriteFileIfChanged(const std::string& path, const std::string& bytes);

}  // namespace content
