// A contact sheet: every picture scaled into a grid cell with its name beneath, as one
// PNG, so a person can look at the whole set without running the show.
#pragma once

#include <string>
#include <vector>

#include "tools/content/lettering.h"
#include "tools/content/show_textures.h"

namespace content {

bool WriteContactSheet(const std::vector<Picture>& pictures, const Font& font,
                       const std::string& path);

// Writes an image as an 8-bit RGB PNG; false (after saying why) on failure.
bool WritePng(const Image& image, const std::string& path);

}  // namespace content
