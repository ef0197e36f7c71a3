// The banner across the top of the setup dialog, drawn once on first use: the name in
// glowing stroke letters over a dark blue field with a light streak and faint stars.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "res/show_resources.h"

namespace {

constexpr int kWidth = 372;
constexpr int kHeight = 46;

struct Stroke {
  float x0, y0, x1, y1;  // in letter units: height 1, y downwards
};

struct Letter {
  float width;
  std::vector<Stroke> strokes;
};

const std::vector<Letter>& Lettering() {
  static const std::vector<Letter> letters = {
      {0.58f, {{0, 0, 0, 1}, {0.56f, 0, 0, 0.56f}, {0.2f, 0.38f, 0.58f, 1}}},              // K
      {0.52f, {{0, 0, 0, 1}, {0, 0, 0.52f, 0}, {0, 0.5f, 0.42f, 0.5f}, {0, 1, 0.52f, 1}}},  // E
      {0.48f, {{0, 0, 0, 1}, {0, 1, 0.48f, 1}}},                                          // L
      {0.62f, {{0, 0, 0.31f, 1}, {0.31f, 1, 0.62f, 0}}},                                  // V
      {0.62f, {{0, 1, 0.31f, 0}, {0.31f, 0, 0.62f, 1}, {0.12f, 0.62f, 0.5f, 0.62f}}},     // A
      {0.56f,
       {{0, 0, 0, 1}, {0, 0, 0.4f, 0}, {0.4f, 0, 0.54f, 0.13f}, {0.54f, 0.13f, 0.54f, 0.37f},
        {0.54f, 0.37f, 0.4f, 0.5f}, {0.4f, 0.5f, 0, 0.5f}, {0.24f, 0.5f, 0.56f, 1}}},     // R
      {0.0f, {{0, 0, 0, 1}}},                                                             // I
      {0.56f, {{0, 1, 0, 0}, {0, 0, 0.56f, 1}, {0.56f, 1, 0.56f, 0}}},                    // N
  };
  return letters;
}

float SegmentDistance(float px, float py, const Stroke& s) {
  float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  float ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

// Small deterministic hash for the star field.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

std::vector<Stroke> LayOutStrokes(float* centreX, float* centreY) {
  constexpr float kLetterHeight = 24.0f;
  constexpr float kGap = 0.42f;
  float total = 0;
  for (const auto& letter : Lettering()) total += letter.width;
  total += kGap * static_cast<float>(Lettering().size() - 1);
  float x = (kWidth - total * kLetterHeight) / 2.0f;
  float top = (kHeight - kLetterHeight) / 2.0f - 1.0f;
  std::vector<Stroke> strokes;
  for (const auto& letter : Lettering()) {
    for (const auto& s : letter.strokes)
      strokes.push_back({x + s.x0 * kLetterHeight, top + s.y0 * kLetterHeight,
                         x + s.x1 * kLetterHeight, top + s.y1 * kLetterHeight});
    x += (letter.width + kGap) * kLetterHeight;
  }
  *centreX = kWidth / 2.0f;
  *centreY = top + kLetterHeight / 2.0f;
  return strokes;
}

std::vector<std::uint8_t> DrawBanner() {
  float cx = 0, cy = 0;
  std::vector<Stroke> strokes = LayOutStrokes(&cx, &cy);
  std::vector<std::uint8_t> bgr(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = 1e9f;
      for (const auto& s : strokes) d = std::min(d, SegmentDistance(px, py, s));
      float v = static_cast<float>(y) / (kHeight - 1);
      // Night-blue field, darker at the foot, with faint scan lines.
      float r = 5 + 6 * (1 - v), g = 9 + 12 * (1 - v), b = 22 + 26 * (1 - v);
      if (y % 2) r *= 0.8f, g *= 0.8f, b *= 0.8f;
      std::uint32_t h = Hash(static_cast<std::uint32_t>(y * kWidth + x) * 2654435761u);
      if ((h & 1023) < 3) {
        float star = 40 + static_cast<float>(h >> 24) * 0.5f;
        r += star * 0.7f, g += star * 0.85f, b += star;
      }
      // A horizontal streak of light through the letters' middle.
      float streak = std::exp(-std::fabs(py - cy) / 1.6f) * std::exp(-std::fabs(px - cx) / 120.0f);
      r += 90 * streak, g += 190 * streak, b += 255 * streak;
      // Wide blue halo, tighter cyan glow, white-hot core fading to ice blue at the foot.
      float halo = std::exp(-d / 9.0f), glow = std::exp(-d / 2.6f);
      float core = std::clamp(1.7f - d, 0.0f, 1.0f);
      r += 10 * halo + 40 * glow, g += 70 * halo + 170 * glow, b += 150 * halo + 255 * glow;
      float ice = std::clamp((py - (cy - 12)) / 24.0f, 0.0f, 1.0f);
      r = r * (1 - core) + core * (255 - 70 * ice);
      g = g * (1 - core) + core * (255 - 20 * ice);
      b = b * (1 - core) + core * 255;
      // A thin cyan rule near the foot, fading towards the sides.
      if (y == kHeight - 5) {
        float fade = std::exp(-std::fabs(px - cx) / 90.0f);
        r += 30 * fade, g += 150 * fade, b += 200 * fade;
      }
      std::uint8_t* out = &bgr[(static_cast<size_t>(y) * kWidth + x) * 3];
      out[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0f, 255.0f));
      out[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0f, 255.0f));
      out[2] = static_cast<std::uint8_t>(std::clamp(r, 0.0f, 255.0f));
    }
  }
  return bgr;
}

const std::uint8_t* BannerRows() {
  static const std::vector<std::uint8_t> pixels = DrawBanner();
  return pixels.data();
}

}  // namespace

const BitmapResource BannerBitmap = {kWidth, kHeight, &BannerRows};
