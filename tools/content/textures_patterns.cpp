// The patterned pictures. Coordinates u, v run 0..1 across a picture (or across one
// region of an atlas); noise is sampled one whole period per tile so edges meet.
#include <cmath>

#include "tools/content/show_textures.h"

namespace content {
namespace {

// One full turn in radians.
constexpr float kTau = 6.28318531f;

// The fractional part in [0, 1), negative inputs included: Frac(-0.25) = 0.75.
float Frac(float x) { return x - std::floor(x); }
// Distance to the nearest grid line of a pattern with `cells` cells per unit, in cells.
float SeamDistance(float x, float cells) {
  // For x = 0.3 with 4 cells, f = Frac(1.2) = 0.2 and the result is min(0.2, 0.8) = 0.2; the
  // largest value is 0.5, at a cell's middle.
  const float f = Frac(x * cells);
  return std::min(f, 1 - f);
}
// Equals 1 at x = 0 and e^-1, about 0.37, at x = width; width must not be zero.
float Gauss(float x, float width) { return std::exp(-(x * x) / (width * width)); }
// The low 16 bits of Hash scaled to [0, 1], so the same cell and seed always give the same value.
float Hash01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) &
                            0xFFFF) /
         65535.0f;
}

// Region painter: f(u, v) with u, v in 0..1 across the region's own width and height.
template <typename F>
void PaintRegion(Image& image, int x0, int y0, int w, int h, F f) {
  // Samples are taken at pixel centres, so u and v stay strictly inside (0, 1). Patterns with
  // whole periods across the region then meet across its edges. The region must lie inside the
  // image.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      image.at(x0 + x, y0 + y) = f(u, v);
    }
  }
}

// A soft round glow on black, reaching black before the region's edge.
Rgb Glow(float u, float v, Rgb colour) {
  // The distance from the centre is divided by 0.47, so the glow reaches zero at radius 0.47, just
  // short of the edge at 0.5. The g^5 term adds a white core only near the middle.
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) / 0.47f;
  const float g = std::pow(std::max(0.0f, 1 - d), 2.2f);
  return colour * (1.3f * g) + Rgb{1, 1, 1} * std::pow(g, 5.0f);
}

// Plates with dark seams, a little grime, and rivets near the corners.
Rgb Plating(float u, float v, int cols, int rows, Rgb base, std::uint32_t seed) {
  const float fx = Frac(u * static_cast<float>(cols)), fy = Frac(v * static_cast<float>(rows));
  const int px = static_cast<int>(u * static_cast<float>(cols));
  const int py = static_cast<int>(v * static_cast<float>(rows));
  // px and py index the plate, so each plate gets its own steady shade between 0.82 and 1.0.
  const float shade = 0.82f + 0.18f * Hash01(px, py, seed);
  // The grime takes 8 periods across the tile, which keeps it seamless when the picture wraps.
  const float grime = PeriodicFbm(u * 8, v * 8, 8, 4, seed + 7);
  Rgb c = base * (shade * (0.8f + 0.35f * grime));
  // Each seam distance, in cells, is multiplied by the other count, which makes both equal to the
  // raw u or v distance times cols x rows. On a square region the seams are then equally thick
  // both ways.
  const float seam = std::min(SeamDistance(u, static_cast<float>(cols)) * static_cast<float>(rows),
                              SeamDistance(v, static_cast<float>(rows)) * static_cast<float>(cols));
  // Darkens the seam to 35% at its centre, back to full within 0.06 of those units.
  c = c * (0.35f + 0.65f * Smoothstep(0.0f, 0.06f, seam));
  // Four rivets per plate, at 0.1 and 0.9 across and 0.12 and 0.88 down. The same cross scaling
  // keeps them round; each brightens by 25% within 0.09.
  for (float cx : {0.1f, 0.9f}) {
    for (float cy : {0.12f, 0.88f}) {
      const float d = std::hypot((fx - cx) * static_cast<float>(rows), (fy - cy) * static_cast<float>(cols));
      if (d < 0.09f) c = c * 1.25f;
    }
  }
  return c;
}

Picture Speeder() {
  Image img(256, 256);
  // Hull: light plates with an orange racing band.
  PaintRegion(img, 0, 0, 256, 128, [](float u, float v) {
    Rgb c = Plating(u, v, 8, 4, {0.72f, 0.74f, 0.79f}, 11);
    // The band covers v 0.4 to 0.6 with edges 0.02 soft, mixed 90% toward orange.
    const float band = Smoothstep(0.38f, 0.4f, v) * (1 - Smoothstep(0.6f, 0.62f, v));
    return Mix(c, Rgb{0.95f, 0.42f, 0.08f} * (0.8f + 0.2f * c.r), band * 0.9f);
  });
  // The lower-left quarter of the atlas holds the glow.
  PaintRegion(img, 0, 128, 128, 128, [](float u, float v) { return Glow(u, v, {1.0f, 0.55f, 0.18f}); });
  // The pod: gunmetal with bright rims.
  PaintRegion(img, 128, 128, 128, 128, [](float u, float v) {
    Rgb c = Rgb{0.22f, 0.24f, 0.28f} * (0.8f + 0.4f * PeriodicFbm(u * 4, v * 4, 4, 4, 21));
    // The rims peak where v meets a quarter line (0, 0.25, 0.5, 0.75) and fade within about 0.05
    // of a cell.
    return c + Rgb{0.5f, 0.75f, 1.0f} * Gauss(SeamDistance(v, 4), 0.05f);
  });
  return {"speeder.jpg", std::move(img)};
}

Picture EnergyCells() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    float second = 0;
    // first is the distance to the nearest cell point and second the distance to the next one.
    // Where the two are nearly equal the sample lies on a border between cells, and edge is near
    // 1.
    const float first = PeriodicCellDistance(u * 6, v * 6, 6, 31, &second);
    const float edge = 1 - Smoothstep(0.0f, 0.12f, second - first);
    const float haze = PeriodicFbm(u * 4, v * 4, 4, 4, 33);
    Rgb c = Mix(Rgb{0.04f, 0.06f, 0.18f}, Rgb{0.25f, 0.75f, 1.0f}, edge);
    return c + Rgb{0.25f, 0.05f, 0.35f} * (haze * haze) + Rgb{0.1f, 0.2f, 0.3f} * Gauss(first, 0.25f);
  });
  return {"tex3.jpg", std::move(img)};
}

Picture TunnelWall() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    const int row = static_cast<int>(v * 4);
    // Odd rows move 0.125, half of a quarter-width plate, so vertical seams alternate from row to
    // row like bricks.
    const float shifted = u + (row % 2 ? 0.125f : 0.0f);
    Rgb c = Plating(shifted, v, 4, 4, {0.5f, 0.56f, 0.66f}, 41);
    const float fy = Frac(v * 4);
    // A lit slot across the middle of each plate.
    if (fy > 0.46f && fy < 0.54f) c = Rgb{0.08f, 0.1f, 0.14f};
    if (fy > 0.48f && fy < 0.52f && Frac(shifted * 16) < 0.5f) c = Rgb{0.7f, 0.85f, 1.0f};
    return c;
  });
  return {"tex2.jpg", std::move(img)};
}

Rgb Veins(float u, float v, Rgb hot, Rgb dark, std::uint32_t seed) {
  const float n = PeriodicFbm(u * 4, v * 4, 4, 5, seed);
  // The ridge is 1 where n = 0.5 and falls off steeply: at n = 0.4, (1 - 0.2)^7 is about 0.21, so
  // only thin veins glow.
  const float ridge = std::pow(1 - std::fabs(2 * n - 1), 7.0f);
  return hot * ridge + dark * n;
}

Picture FireVeins() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    return Veins(u, v, {0.95f, 0.4f, 0.1f}, {0.22f, 0.05f, 0.03f}, 51);
  });
  return {"tex4-1.jpg", std::move(img)};
}

Picture GreenVeins() {
  // At half size; the noise still has 4 whole periods across, so it tiles just as the larger
  // picture does.
  Image img(128, 128);
  PaintRegion(img, 0, 0, 128, 128, [](float u, float v) {
    return Veins(u, v, {0.3f, 0.95f, 0.4f}, {0.03f, 0.15f, 0.06f}, 61);
  });
  return {"tex4-2.jpg", std::move(img)};
}

Picture Haze() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    const float n = PeriodicFbm(u * 4, v * 4, 4, 5, 71);
    // Noise below 0.35 stays black, so only the thicker wisps show.
    return Rgb{0.55f, 0.66f, 0.85f} * Smoothstep(0.35f, 0.8f, n);
  });
  return {"tex5.jpg", std::move(img)};
}

Picture Streaks() {
  // Long light streaks along v; the fan scrolls them along its blades.
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    // 24 periods across u but only 3 along v stretch the noise into streaks along v.
    const float n = PeriodicFbm(u * 24, v * 3, 24, 3, 4, 81);
    const float s = std::pow(Smoothstep(0.45f, 0.85f, n), 2.0f) * 1.6f;
    // A constant dark violet floor is added, so the picture never reaches pure black.
    return Rgb{1.0f, 0.85f, 0.55f} * s + Rgb{0.05f, 0.03f, 0.08f};
  });
  return {"13.jpg", std::move(img)};
}

Picture DataColumns() {
  // Glyph-like blocks in rows of 16-pixel cells, on dark teal with scan lines.
  Image img(256, 256);
  img.Paint([](int x, int y) {
    // Cells are 16 pixels. The glyph area runs from pixel 1 to 12 in each direction, in 3-pixel
    // blocks, and each block is switched on by the low bit of a hash of its cell and block.
    const int cx = x / 16, cy = y / 16, gx = (x % 16) / 3, gy = (y % 16) / 3;
    const float lit = Hash01(cx, cy, 91);
    const bool inGlyph = x % 16 >= 1 && x % 16 < 13 && y % 16 >= 1 && y % 16 < 13 &&
                         (Hash(static_cast<std::uint32_t>(cx * 16 + cy), static_cast<std::uint32_t>(gx * 5 + gy), 93) & 1);
    Rgb c{0.02f, 0.06f, 0.07f};
    // Cells whose hash value is 0.3 or less stay dark; brighter cells grow from 35% toward full
    // colour.
    if (inGlyph && lit > 0.3f) c = Rgb{0.15f, 0.95f, 0.75f} * (0.35f + 0.65f * lit);
    // Every odd row is dimmed to 60% to give the scan lines.
    return y % 2 ? c * 0.6f : c;
  });
  return {"keu.jpg", std::move(img)};
}

Rgb Nebula(float u, float v, Rgb a, Rgb b, std::uint32_t seed, int px, int py) {
  const float n1 = PeriodicFbm(u * 3, v * 3, 3, 6, seed);
  const float n2 = PeriodicFbm(u * 3, v * 3, 3, 6, seed + 5);
  Rgb c = a * (n1 * n1 * 1.8f) + b * (n2 * n2 * 1.5f);
  // A pixel becomes a star when its hash exceeds 0.996, about 4 pixels in 1000. The hash uses the
  // pixel index, not u and v.
  if (Hash01(px, py, seed + 9) > 0.996f) c = c + Rgb{1, 1, 1} * 0.8f;
  return c;
}

Picture Nebula01() {
  Image img(256, 256);
  img.Paint([](int x, int y) {
    // Uses the same pixel-centre coordinates as PaintRegion.
    return Nebula((static_cast<float>(x) + 0.5f) / 256, (static_cast<float>(y) + 0.5f) / 256,
                  {0.4f, 0.12f, 0.55f}, {0.1f, 0.32f, 0.75f}, 101, x, y);
  });
  return {"01.jpg", std::move(img)};
}

Picture Nebula02() {
  Image img(128, 128);
  img.Paint([](int x, int y) {
    return Nebula((static_cast<float>(x) + 0.5f) / 128, (static_cast<float>(y) + 0.5f) / 128,
                  {0.1f, 0.45f, 0.2f}, {0.6f, 0.35f, 0.1f}, 111, x, y);
  });
  return {"02.jpg", std::move(img)};
}

Picture Rings() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 256, 256, [](float u, float v) {
    // r is 1 at the middle of each region side and 0 at the centre.
    const float r = 2 * std::hypot(u - 0.5f, v - 0.5f);
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    float g = Gauss(r - 0.78f, 0.035f) + 0.55f * Gauss(r - 0.56f, 0.018f) +
              0.4f * Gauss(r - 0.36f, 0.014f) + 0.2f * std::pow(std::max(0.0f, 1 - r / 0.3f), 2.0f);
    // 24 slots per turn, every other one lit, make 12 dashes between r 0.64 and 0.7.
    if (r > 0.64f && r < 0.7f && Frac(angle * 24 / kTau) < 0.5f) g += 0.45f;
    // Fades everything to black between r 0.88 and 0.97, so the corners stay dark.
    g *= 1 - Smoothstep(0.88f, 0.97f, r);
    return Rgb{0.55f, 0.88f, 1.0f} * g;
  });
  return {"circle.jpg", std::move(img)};
}

Picture MachineSkin() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 128, 256, [](float u, float v) {
    Rgb c = Plating(u, v, 4, 8, {0.5f, 0.53f, 0.58f}, 121);
    const int px = static_cast<int>(u * 4), py = static_cast<int>(v * 8);
    // Plates whose hash exceeds 0.88 get diagonal stripes, alternating yellow and black and mixed
    // in at 70%.
    if (Hash01(px, py, 123) > 0.88f) {  // a hazard-striped plate
      const bool yellow = Frac((u * 4 + v * 8) * 2) < 0.5f;
      c = Mix(c, yellow ? Rgb{0.95f, 0.75f, 0.1f} : Rgb{0.05f, 0.05f, 0.05f}, 0.7f);
    }
    return c;
  });
  PaintRegion(img, 128, 0, 128, 128, [](float u, float v) {
    const float wobble = PeriodicFbm(u * 4, v * 4, 4, 4, 131);
    // Three sine bands down the region, bent by the noise; squaring the band below keeps the
    // troughs dark.
    const float band = 0.5f + 0.5f * std::sin((v * 3 + wobble * 0.8f) * kTau);
    return Mix(Rgb{0.6f, 0.1f, 0.45f}, Rgb{1.0f, 0.6f, 0.2f}, band) * (0.3f + 0.7f * band * band);
  });
  PaintRegion(img, 128, 128, 128, 128, [](float u, float v) { return Glow(u, v, {1.0f, 0.62f, 0.3f}); });
  return {"psource.jpg", std::move(img)};
}

Picture CyborgSkin() {
  Image img(256, 256);
  PaintRegion(img, 0, 0, 128, 256, [](float u, float v) {
    return Plating(u, v, 2, 6, {0.74f, 0.75f, 0.8f}, 141);
  });
  // Circuit traces for the glowing fins.
  PaintRegion(img, 128, 0, 128, 256, [](float u, float v) {
    const int cx = static_cast<int>(u * 8), cy = static_cast<int>(v * 16);
    const std::uint32_t h = Hash(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), 143);
    // On this 128 x 256 region both cell sizes are 16 pixels, so the same factor of 8 gives
    // equally wide lines both ways.
    const float dx = SeamDistance(u, 8) * 8, dy = SeamDistance(v, 16) * 8;
    float line = 0;
    // The cell's hash chooses its lines: a horizontal line when h % 3 is not 0, and a vertical one
    // when h % 5 is below 3.
    if (h % 3 != 0) line = std::max(line, Gauss(dy, 0.35f));
    if (h % 5 < 3) line = std::max(line, Gauss(dx, 0.35f));
    const float node = Gauss(std::hypot(Frac(u * 8) - 0.5f, (Frac(v * 16) - 0.5f) * 0.5f), 0.08f);
    // A node glows at a cell's centre only when bit 2 or bit 3 of its hash is set.
    return Rgb{0.02f, 0.03f, 0.05f} + Rgb{0.2f, 0.85f, 1.0f} * (line + ((h & 12) != 0 ? node : 0));
  });
  return {"cyborg.jpg", std::move(img)};
}

// A 16 x 16 solid white picture; JpegQuality keeps it at quality 100.
Picture White() { return {"white.jpg", Image(16, 16, {1, 1, 1})}; }

Picture ScanSteel() {
  Image img(256, 256);
  img.Paint([](int x, int y) {
    const float v = (static_cast<float>(y) + 0.5f) / 256;
    const float n = PeriodicFbm((static_cast<float>(x) + 0.5f) / 256 * 4, v * 4, 4, 4, 151);
    Rgb c = Rgb{0.25f, 0.35f, 0.5f} * (0.7f + 0.5f * n);
    // Every 16th row is a bright scan line and every other 4th row is brightened by 35%.
    if (y % 16 == 0) c = Rgb{0.55f, 0.9f, 1.0f};
    else if (y % 4 == 0) c = c * 1.35f;
    return c;
  });
  return {"scan1.jpg", std::move(img)};
}

Picture ScanGreen() {
  Image img(256, 256);
  img.Paint([](int x, int y) {
    Rgb c{0.01f, 0.04f, 0.02f};
    if (y % 32 == 0) c = Rgb{0.2f, 0.9f, 0.4f};
    else if (y % 8 == 0) c = Rgb{0.05f, 0.3f, 0.12f};
    // Every 64th column gets a green tint on top of the row pattern, crossings included.
    if (x % 64 == 0) c = c + Rgb{0.04f, 0.2f, 0.1f};
    return c;
  });
  return {"scan2.jpg", std::move(img)};
}

}  // namespace

// The order here does not matter: ShowPictures reorders the 16 patterns by name.
std::vector<Picture> PatternPictures() {
  std::vector<Picture> out;
  out.push_back(Speeder());
  out.push_back(EnergyCells());
  out.push_back(TunnelWall());
  out.push_back(FireVeins());
  out.push_back(GreenVeins());
  out.push_back(Haze());
  out.push_back(Streaks());
  out.push_back(DataColumns());
  out.push_back(Nebula01());
  out.push_back(Nebula02());
  out.push_back(Rings());
  out.push_back(MachineSkin());
  out.push_back(CyborgSkin());
  out.push_back(White());
  out.push_back(ScanSteel());
  out.push_back(ScanGreen());
  return out;
}

}  // namespace content
