// render-icon SIZE OUT.png: the program icon, a square of SIZE pixels with rounded corners
// showing the first letter of the setup dialog's banner in the banner's own artwork.
// The build runs it for each icon size of the desktop theme; it is not installed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d8/png_io.h"
#include "res/glowing_letters.h"

namespace {

constexpr float kBannerLetterHeight = 24.0f;  // the banner's letter height in art units

GlowLayout IconLayout(int size) {
  const GlowLetter& letter = NameLetters().front();
  const float side = static_cast<float>(size);
  const float letterHeight = 0.6f * side;
  const float left = (side - letter.width * letterHeight) / 2.0f;
  const float top = (side - letterHeight) / 2.0f;
  GlowLayout layout;
  layout.width = size;
  layout.height = size;
  layout.unit = letterHeight / kBannerLetterHeight;
  for (const auto& s : letter.strokes)
    layout.strokes.push_back({left + s.x0 * letterHeight, top + s.y0 * letterHeight,
                              left + s.x1 * letterHeight, top + s.y1 * letterHeight});
  layout.centreX = side / 2.0f;
  layout.centreY = top + letterHeight / 2.0f;
  // Four art units under the letter's foot, as in the banner's proportions.
  layout.ruleRow = static_cast<int>((top + letterHeight) / layout.unit) + 4;
  return layout;
}

// How much of pixel (x, y) lies inside a square of `size` with corners of `radius`,
// estimated on a 4 x 4 grid so that the corners' edges are smooth.
float Coverage(int x, int y, int size, float radius) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const float px = x + (sx + 0.5f) / 4.0f, py = y + (sy + 0.5f) / 4.0f;
      const float cx = std::clamp(px, radius, size - radius);
      const float cy = std::clamp(py, radius, size - radius);
      const float dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= radius * radius) ++inside;
    }
  }
  return static_cast<float>(inside) / 16.0f;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  const std::string sizeText = argc == 3 ? argv[1] : "";
  auto [end, failure] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (argc != 3 || failure != std::errc() || end != sizeText.data() + sizeText.size() ||
      size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: render-icon SIZE OUT.png  (SIZE 16 to 1024 pixels)\n");
    return 2;
  }
  const std::vector<std::uint8_t> bgr = PaintGlowingLetters(IconLayout(size));
  const float radius = 0.18f * static_cast<float>(size);
  std::vector<std::uint32_t> argb(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t i = static_cast<size_t>(y) * size + x;
      const auto alpha = static_cast<std::uint32_t>(std::lround(255.0f * Coverage(x, y, size, radius)));
      argb[i] = alpha << 24 | std::uint32_t{bgr[i * 3 + 2]} << 16 | std::uint32_t{bgr[i * 3 + 1]} << 8 |
                bgr[i * 3];
    }
  }
  std::string error;
  if (!WritePng(argv[2], argb.data(), size, size, /*withAlpha=*/true, &error)) {
    std::fprintf(stderr, "render-icon: cannot write %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
