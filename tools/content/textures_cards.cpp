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
  // The band of the card the words take, as fractions of its height from the top.
  // Cards shown together are seen from cameras 0.6 to 1.5 units apart in height, so
  // each keeps to its own band and their words do not pile up on screen.
  float top = 0, bottom = 1;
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
  const float top = card.top * kHeight, height = (card.bottom - card.top) * kHeight;
  const bool wholeCard = card.top == 0 && card.bottom == 1;
  // The whole card gets framing rules; a band is all words.
  const float smallAt = wholeCard ? 0.375f : 0.36f, largeAt = wholeCard ? 0.67f : 0.8f;
  const float smallSize = wholeCard ? 0.133f : 0.24f, largeSize = wholeCard ? 0.27f : 0.44f;
  const int small = FittingSize(fonts.regular, card.small, static_cast<int>(smallSize * height), 440, 3);
  fonts.regular.Draw(words, card.small, small, centre, top + smallAt * height, 3);
  const int large = FittingSize(fonts.bold, card.large, static_cast<int>(largeSize * height), 460, 4);
  fonts.bold.Draw(words, card.large, large, centre, top + largeAt * height, 4);
  if (wholeCard) {
    DrawRule(rules, 206, 56, kWidth - 57);
    DrawRule(rules, 40, 56, kWidth - 57);
  }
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
  // Banners follow each other 1.5 units lower: each keeps to the middle 40% of its card.
  // Captions shown together sit 0.6 to 1.2 units apart: halves or thirds of the card.
  const CardText cards[] = {
      {"c1.jpg", "a realtime show", "KELVARIN", ice, 0.3f, 0.7f},
      {"c2.jpg", "code", "BRASSLAMP", amber, 0.3f, 0.7f},
      {"c3.jpg", "music", "SALTMARROW", rose, 0.3f, 0.7f},
      {"c4.jpg", "pictures and meshes", "GLIMMERDECK", mint, 0.3f, 0.7f},
      {"c5.jpg", "drawn by", "SOFTWARE PIXELS", violet, 0.3f, 0.7f},
      {"dmg.jpg", "welcome to", "KELVARIN", ice, 0, 0.5f},
      {"dmg2.jpg", "listen", "TO THE LIGHT", amber, 0.5f, 1},
      {"dmg3.jpg", "twelve rooms", "OF SOUND", violet, 0, 1 / 3.0f},
      {"dmg4.jpg", "greetings to", "FERROWISP", mint, 0, 1 / 3.0f},
      {"dmg5.jpg", "and to", "QUIETMOTH", rose, 1 / 3.0f, 2 / 3.0f},
      {"dmg6.jpg", "thank you", "FOR WATCHING", ice, 2 / 3.0f, 1},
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
