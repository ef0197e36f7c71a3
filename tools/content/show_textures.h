// The show's 29 pictures: the 28 entries of the archive "data" and loading.jpg. Sides are
// powers of two up to 512; pictures that scroll or wrap tile seamlessly; pictures added
// onto the frame have black backgrounds; stacked additive layers stay mid-dark.
#pragma once

#include <string>
#include <vector>

#include "tools/content/image.h"
#include "tools/content/lettering.h"

namespace content {

struct Picture {
  std::string name;  // entry name, e.g. "c1.jpg"
  Image image;
};

struct Fonts {
  const Font& bold;
  const Font& regular;
};

// Patterns: everything but the lettered cards.
std::vector<Picture> PatternPictures();
// Cards with words: loading.jpg, the banners c1..c5 and the captions dmg..dmg6.
std::vector<Picture> CardPictures(const Fonts& fonts);

// All 29: loading.jpg, then the texture bank's order.
std::vector<Picture> ShowPictures(const Fonts& fonts);
// The JPEG quality a picture is stored with.
int JpegQuality(const Picture& picture);

// The fonts the cards are set in, from the given folder.
constexpr const char* kBoldFontFile = "DejaVuSans-Bold.ttf";
constexpr const char* kRegularFontFile = "DejaVuSans.ttf";

}  // namespace content
