// The banner across the top of the setup dialog, drawn once on first use: the name in
// glowing stroke letters over a dark blue field with a light streak and faint stars.
#include <cstdint>
#include <vector>

#include "res/glowing_letters.h"
#include "res/show_resources.h"

namespace {

constexpr int kWidth = 372;
constexpr int kHeight = 46;

GlowLayout BannerLayout() {
  constexpr float kLetterHeight = 24.0f;
  constexpr float kGap = 0.42f;
  const std::vector<GlowLetter>& letters = NameLetters();
  float total = 0;
  for (const auto& letter : letters) total += letter.width;
  total += kGap * static_cast<float>(letters.size() - 1);
  float x = (kWidth - total * kLetterHeight) / 2.0f;
  float top = (kHeight - kLetterHeight) / 2.0f - 1.0f;
  GlowLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  for (const auto& letter : letters) {
    for (const auto& s : letter.strokes)
      layout.strokes.push_back({x + s.x0 * kLetterHeight, top + s.y0 * kLetterHeight,
                                x + s.x1 * kLetterHeight, top + s.y1 * kLetterHeight});
    x += (letter.width + kGap) * kLetterHeight;
  }
  layout.centreX = kWidth / 2.0f;
  layout.centreY = top + kLetterHeight / 2.0f;
  layout.ruleRow = kHeight - 5;
  return layout;
}

const std::uint8_t* BannerRows() {
  static const std::vector<std::uint8_t> pixels = PaintGlowingLetters(BannerLayout());
  return pixels.data();
}

}  // namespace

const BitmapResource BannerBitmap = {kWidth, kHeight, &BannerRows};
