// Words on the show's cards: text set with a TrueType font through FreeType into a
// coverage mask, which the card painters then glow, tint and lay over their pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/content/image.h"

namespace content {

struct Mask {
  Mask(int w, int h) : width(w), height(h), alpha(static_cast<std::size_t>(w * h)) {}
  int width, height;
  std::vector<float> alpha;  // coverage 0..1
  float at(int x, int y) const { return alpha[static_cast<std::size_t>(y * width + x)]; }
  float& at(int x, int y) { return alpha[static_cast<std::size_t>(y * width + x)]; }
};

class Font {
 public:
  explicit Font(const std::string& path);  // check ok() before use
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool ok() const { return face_ != nullptr; }
  // Sets UTF-8 `text` `pixelHeight` pixels high, centred on x = cx, its baseline at y,
  // with `tracking` extra pixels between letters. Coverage adds up, clamped to 1.
  void Draw(Mask& mask, const std::string& text, int pixelHeight, float cx, float baseline,
            float tracking = 0) const;
  // The advance width of `text` at that size.
  float Width(const std::string& text, int pixelHeight, float tracking = 0) const;

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  std::vector<std::uint8_t> file_;  // the font file, which the face reads from while it lives
  void* face_ = nullptr;  // FT_Face
};

// Three box blurs of the given radius: close to a Gaussian glow.
Mask Blurred(const Mask& mask, int radius);

// image += colour * mask * strength.
void AddMasked(Image& image, const Mask& mask, Rgb colour, float strength = 1);
// image = mix(image, colour, mask).
void CoverMasked(Image& image, const Mask& mask, Rgb colour);

}  // namespace content
