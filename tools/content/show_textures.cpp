#include "tools/content/show_textures.h"

#include <algorithm>

namespace content {

std::vector<Picture> ShowPictures(const Fonts& fonts) {
  std::vector<Picture> all = PatternPictures();
  for (Picture& card : CardPictures(fonts)) all.push_back(std::move(card));
  // The loading picture, then the bank's loading order (the contact sheet shows them so).
  static const char* const kOrder[] = {
      "loading.jpg", "speeder.jpg", "tex3.jpg",  "tex2.jpg",   "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
      "13.jpg",      "keu.jpg",   "01.jpg",     "02.jpg",     "circle.jpg", "psource.jpg",
      "dmg.jpg",     "dmg2.jpg",  "dmg3.jpg",   "dmg4.jpg",   "dmg5.jpg",   "dmg6.jpg",
      "cyborg.jpg",  "white.jpg", "scan1.jpg",  "scan2.jpg",  "c1.jpg",     "c2.jpg",
      "c3.jpg",      "c4.jpg",    "c5.jpg"};
  std::vector<Picture> ordered;
  for (const char* name : kOrder) {
    auto it = std::find_if(all.begin(), all.end(), [name](const Picture& p) { return p.name == name; });
    if (it != all.end()) ordered.push_back(std::move(*it));
  }
  return ordered;
}

int JpegQuality(const Picture& picture) {
  // Pure white must decode to exactly 255 everywhere: the finest quantisation keeps it.
  // The rest trade a little detail for size: the solid archive is read from its start for
  // every entry, so its bytes count several times over at start-up.
  return picture.name == "white.jpg" ? 100 : 85;
}

}  // namespace content
