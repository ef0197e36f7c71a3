// PNG files in the browser build: the page has no file system to write traces or frames
// to, so these calls fail with a reason (the show itself never calls them; only a call
// trace writes PNG files). Depends on platform/d3d8/png_io.h.
#include "platform/d3d8/png_io.h"

bool WritePng(const std::string&, const std::uint32_t*, int, int, bool, std::string* error) {
  if (error) *error = "PNG files are not written in the browser build";
  return false;
}

bool ReadPng(const std::string&, std::vector<std::uint32_t>&, int&, int&, std::string* error) {
  if (error) *error = "PNG files are not read in the browser build";
  return false;
}
