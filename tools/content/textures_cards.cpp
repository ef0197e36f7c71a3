// Cards with words, 512 x 256 for the 2:1 picture card: the loading picture, the five
// banners (title and credits) and the six captions (greetings). All names on them are
// invented for this show. Black backgrounds, since banners and captions are added.
#include <algorithm>
#include <cmath>

#include "tools/content/show_textures.h"

namespace content {
namespace {

constexpr int kWidth = 512, kHeight = 256;

struct CardText {
  const char* name;
  const char* small;  // the upper, lighter line
  const char* large;  // the lower, bold line
  Rgb colour;
};

// The largest size up to `pixels` at which `text` fits in `width`.
int FittingSize(const Font& font, const std::string& text, int pixels, float width, float tracking) {
  while (pixels > 12 && font.Width(text, pixels, tracking) > width) --pixels;
  return pixels;
}

// A thin rule with bracket ends, as a mask.
void DrawRule(Mask& mask, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x) {
    mask.at(x, y) = 1;
    mask.at(x, y + 1) = 0.5f;
  }
  for (int k = 0; k < 10; ++k) {
    mask.at(x0, y - k) = 1;
    mask.at(x1, y - k) = 1;
  }
}

Image Lettered(const Fonts& fonts, const CardText& card, Rgb background) {
  Image img(kWidth, kHeight, background);
  Mask words(kWidth, kHeight), rules(kWidth, kHeight);
  const float centre = kWidth / 2.0f;
  const int small = FittingSize(fonts.regular, card.small, 34, 440, 3);
  fonts.regular.Draw(words, card.small, small, centre, 96, 3);
  const int large = FittingSize(fonts.bold, card.large, 70, 460, 4);
  fonts.bold.Draw(words, card.large, large, centre, 172, 4);
  DrawRule(rules, 206, 56, kWidth - 57);
  DrawRule(rules, 40, 56, kWidth - 57);
  AddMasked(img, Blurred(words, 7), card.colour, 1.1f);
  AddMasked(img, Blurred(rules, 3), card.colour, 0.8f);
  CoverMasked(img, rules, Mix(card.colour, Rgb{1, 1, 1}, 0.3f));
  CoverMasked(img, words, Mix(card.colour, Rgb{1, 1, 1}, 0.75f));
  return img;
}

}  // namespace

std::vector<Picture> CardPictures(const Fonts& fonts) {
  const Rgb ice{0.45f, 0.8f, 1.0f}, amber{1.0f, 0.65f, 0.25f}, rose{1.0f, 0.4f, 0.6f},
      mint{0.4f, 1.0f, 0.7f}, violet{0.7f, 0.5f, 1.0f};
  const CardText cards[] = {
      {"c1.jpg", "a realtime show", "KELVARIN", ice},
      {"c2.jpg", "code", "BRASSLAMP", amber},
      {"c3.jpg", "music", "SALTMARROW", rose},
      {"c4.jpg", "pictures and meshes", "GLIMMERDECK", mint},
      {"c5.jpg", "drawn by", "SOFTWARE PIXELS", violet},
      {"dmg.jpg", "welcome to", "KELVARIN", ice},
      {"dmg2.jpg", "listen", "TO THE LIGHT", amber},
      {"dmg3.jpg", "twelve rooms", "OF SOUND", violet},
      {"dmg4.jpg", "greetings to", "FERROWISP", mint},
      {"dmg5.jpg", "and to", "QUIETMOTH", rose},
      {"dmg6.jpg", "thank you", "FOR WATCHING", ice},
  };
  std::vector<Picture> out;
  for (const CardText& card : cards) out.push_back({card.name, Lettered(fonts, card, {})});

  // The loading picture is drawn opaque: a dark blue ground with the title.
  Image loading = Lettered(fonts, {"loading.jpg", "loading", "KELVARIN", ice}, {});
  loading.Paint([&loading](int x, int y) {
    const float shade = 0.06f + 0.08f * static_cast<float>(y) / kHeight;
    return loading.at(x, y) + Rgb{0.2f, 0.35f, 0.6f} * shade;
  });
  out.push_back({"loading.jpg", std::move(loading)});
  return out;
}

}  // namespace content
