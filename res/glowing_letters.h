// The show's artwork: letters drawn as glowing strokes over a night-blue field with faint
// scan lines and stars, a streak of light through the letters' middle and a thin rule near
// the foot. The setup dialog's banner draws the name with it and the program icons draw its
// first letter, each at its own size: every length is given in art units, so a larger
// picture is the same picture with more pixels.
#pragma once

#include <cstdint>
#include <vector>

struct GlowStroke {
  float x0, y0, x1, y1;  // in pixels of the picture
};

struct GlowLayout {
  int width = 0, height = 0;  // pixels
  float unit = 1.0f;          // pixels per art unit (the banner: 1)
  float centreX = 0, centreY = 0;  // middle of the lettering, where the streak is brightest
  int ruleRow = 0;            // the art-unit row of the thin rule
  std::vector<GlowStroke> strokes;
};

// One letter: its width (the height is 1) and its strokes, y downwards.
struct GlowLetter {
  float width;
  std::vector<GlowStroke> strokes;
};

// K, E, L, V, A, R, I, N: the show's name.
const std::vector<GlowLetter>& NameLetters();

// The picture as rows of blue, green, red bytes, top row first.
std::vector<std::uint8_t> PaintGlowingLetters(const GlowLayout& layout);
