/*
 * Paints the show's artwork into a packed blue, green, red buffer, one pixel at a time. For each
 * pixel it builds a vertical blue gradient, darkens odd art-unit rows, sprinkles hashed stars per
 * art-unit cell, and adds a streak around centreX and centreY. It then adds a halo and glow from
 * the nearest stroke, blends in a white-to-ice core and lights the rule row. NameLetters supplies
 * letter shapes in letter-height units; a caller scales them into pixel strokes in a GlowLayout
 * before painting.
 */
#include "res/glowing_letters.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects the point onto the segment, and the clamp on t measures to the nearest end past either
// end. A zero-length stroke gives t = 0, the distance to its one point. Example: segment
// (0,0)-(10,0) and point (15,3) give t = 1.5, clamped to 1, so the distance is sqrt(25 + 9) ≈
// 5.83.
float SegmentDistance(float px, float py, const GlowStroke& s) {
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

}  // namespace

// Built on the first call and returned by reference after that. Coordinates are in letter heights
// with y downwards. The I's width of 0 means the next letter follows after only the caller's gap.
const std::vector<GlowLetter>& NameLetters() {
  static const std::vector<GlowLetter> letters = {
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

// The cost is width × height × strokes distance tests, because every pixel checks every stroke.
std::vector<std::uint8_t> PaintGlowingLetters(const GlowLayout& layout) {
  const int width = layout.width, height = layout.height;
  const float u = layout.unit, cx = layout.centreX, cy = layout.centreY;
  // Stars and scan lines follow the art-unit grid, so they grow with the picture.
  const int cellsWide = static_cast<int>(std::ceil(static_cast<float>(width) / u));
  // Packed at three bytes per pixel with no row padding, in top-row-first order.
  std::vector<std::uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const int row = static_cast<int>(static_cast<float>(y) / u);
    for (int x = 0; x < width; ++x) {
      // Distances are taken from the pixel centre.
      float px = x + 0.5f, py = y + 0.5f;
      // With no strokes d stays huge, so halo and glow become 0 and core clamps to 0.
      float d = 1e9f;
      for (const auto& s : layout.strokes) d = std::min(d, SegmentDistance(px, py, s));
      // v is 0 on the top row and 1 on the bottom, so the field runs from (11,21,48) down to
      // (5,9,22) in r,g,b.
      float v = static_cast<float>(y) / (height - 1);
      // Night-blue field, darker at the foot, with faint scan lines.
      float r = 5 + 6 * (1 - v), g = 9 + 12 * (1 - v), b = 22 + 26 * (1 - v);
      if (row % 2) r *= 0.8f, g *= 0.8f, b *= 0.8f;
      const int column = static_cast<int>(static_cast<float>(x) / u);
      // row × cellsWide + column gives each art-unit cell its own index, so every pixel of a cell
      // shares one hash and one star.
      std::uint32_t h = Hash(static_cast<std::uint32_t>(row * cellsWide + column) * 2654435761u);
      // A star appears only where the hash's low ten bits are below 3, about 3 cells in 1024.
      if ((h & 1023) < 3) {
        // Star brightness ranges from 40 to 167.5, taken from the hash's top byte.
        float star = 40 + static_cast<float>(h >> 24) * 0.5f;
        r += star * 0.7f, g += star * 0.85f, b += star;
      }
      // A horizontal streak of light through the letters' middle.
      float streak = std::exp(-std::fabs(py - cy) / (1.6f * u)) *
                     std::exp(-std::fabs(px - cx) / (120.0f * u));
      r += 90 * streak, g += 190 * streak, b += 255 * streak;
      // Wide blue halo, tighter cyan glow, white-hot core fading to ice blue at the foot.
      float halo = std::exp(-d / (9.0f * u)), glow = std::exp(-d / (2.6f * u));
      // core is 1 within 0.7 units of a stroke and falls to 0 at 1.7 units; at d = 1.2u it is 0.5.
      float core = std::clamp(1.7f - d / u, 0.0f, 1.0f);
      r += 10 * halo + 40 * glow, g += 70 * halo + 170 * glow, b += 150 * halo + 255 * glow;
      // ice runs from 0 at 12 units above cy to 1 at 12 below, so the core goes from white
      // (255,255,255) to (185,235,255).
      float ice = std::clamp((py - (cy - 12 * u)) / (24 * u), 0.0f, 1.0f);
      r = r * (1 - core) + core * (255 - 70 * ice);
      g = g * (1 - core) + core * (255 - 20 * ice);
      b = b * (1 - core) + core * 255;
      // A thin cyan rule near the foot, fading towards the sides.
      if (row == layout.ruleRow) {
        float fade = std::exp(-std::fabs(px - cx) / (90.0f * u));
        r += 30 * fade, g += 150 * fade, b += 200 * fade;
      }
      std::uint8_t* out = &bgr[(static_cast<size_t>(y) * width + x) * 3];
      // Sums can pass 255, so each channel is clamped before the cast; bytes go out blue first.
      out[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0f, 255.0f));
      out[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0f, 255.0f));
      out[2] = static_cast<std::uint8_t>(std::clamp(r, 0.0f, 255.0f));
    }
  }
  return bgr;
}
