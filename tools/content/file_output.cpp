/*
 * Writes a byte string to a file, creating its parent folders first, and reports failure on
 * stderr.
 */
#include "tools/content/file_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace content {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failed open, write or final flush all end in this one error path.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace content
