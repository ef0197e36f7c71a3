/*
 * Sets text with FreeType into a float coverage mask and combines such masks with images. Font
 * owns the FreeType library and the font bytes, and the face reads from those bytes while it
 * lives. Width sums glyph advances, and Draw centres the text by Width before rasterising each
 * glyph into the mask. Blurred softens a mask with repeated box blurs. AddMasked and CoverMasked
 * apply a mask to an image, either adding colour or blending towards it.
 */
#include "tools/content/lettering.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/posix/regular_file.h"

namespace content {

struct Font::Library {
  FT_Library handle = nullptr;
};

// The library object is created before anything else, so the destructor can always read its
// handle.
Font::Font(const std::string& path) : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->handle) != 0) {
    library_->handle = nullptr;
    return;
  }
  // Read here, so that a FIFO or device in a font's place is refused rather than waited on.
  constexpr std::uint64_t kMaxFontBytes = 64u << 20;
  if (!ReadRegularFile(path.c_str(), file_, kMaxFontBytes)) return;
  FT_Face face = nullptr;
  // Succeeds only when a face was created from the bytes; face_ stays null otherwise, and that is
  // what ok() reports.
  if (FT_New_Memory_Face(library_->handle, file_.data(), static_cast<FT_Long>(file_.size()), 0, &face) == 0)
    face_ = face;
}

Font::~Font() {
  // The face is released before the library that created it.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_->handle) FT_Done_FreeType(library_->handle);
}

namespace {

// UTF-8 to code points; malformed bytes are taken as Latin-1.
std::vector<FT_ULong> CodePoints(const std::string& text) {
  std::vector<FT_ULong> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Combines a two-byte lead and its following byte into one code point; every other byte is
    // taken as its own code point.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      out.push_back(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

float Font::Width(const std::string& text, int pixelHeight, float tracking) const {
  auto face = static_cast<FT_Face>(face_);
  // The pixel size is set on each call because the face is shared with Draw, which may have left
  // another size.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
  float width = 0;
  const auto codes = CodePoints(text);
  for (FT_ULong code : codes) {
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) continue;
    // Advances are in 26.6 fixed point, so dividing by 64 gives pixels.
    width += static_cast<float>(face->glyph->advance.x) / 64.0f + tracking;
  }
  // Tracking goes after each glyph, so the extra after the last is taken off: three glyphs carry
  // two trackings.
  return codes.empty() ? 0 : width - tracking;
}

void Font::Draw(Mask& mask, const std::string& text, int pixelHeight, float cx, float baseline,
                float tracking) const {
  auto face = static_cast<FT_Face>(face_);
  // Width sets the size too, but the size is set again below before any glyph is rendered.
  float pen = cx - Width(text, pixelHeight, tracking) / 2;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
  for (FT_ULong code : CodePoints(text)) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    // The pen is rounded to a whole pixel, and bitmap_left shifts the glyph within its advance.
    const int left = static_cast<int>(pen + 0.5f) + g->bitmap_left;
    const int top = static_cast<int>(baseline) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
        // Glyph pixels that fall outside the mask are skipped, so text may run off the edges.
        if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
        const float a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0f;
        mask.at(x, y) = std::min(1.0f, mask.at(x, y) + a);
      }
    }
    pen += static_cast<float>(g->advance.x) / 64.0f + tracking;
  }
}

namespace {

// A separable blur: a horizontal pass into tmp, then a vertical pass into out. Samples past an
// edge repeat the edge pixel.
Mask BoxBlur(const Mask& in, int r) {
  Mask tmp(in.width, in.height), out(in.width, in.height);
  // Each output is the mean of 2r + 1 samples; radius 2 averages five.
  const float norm = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      float sum = 0;
      for (int k = -r; k <= r; ++k) sum += in.at(std::clamp(x + k, 0, in.width - 1), y);
      tmp.at(x, y) = sum * norm;
    }
  }
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      float sum = 0;
      for (int k = -r; k <= r; ++k) sum += tmp.at(x, std::clamp(y + k, 0, in.height - 1));
      out.at(x, y) = sum * norm;
    }
  }
  return out;
}

}  // namespace

Mask Blurred(const Mask& mask, int radius) {
  // Three passes of the box give a smoother, wider falloff than one pass of the same radius.
  return BoxBlur(BoxBlur(BoxBlur(mask, radius), radius), radius);
}

void AddMasked(Image& image, const Mask& mask, Rgb colour, float strength) {
  // Paint stores each result only at the pixel it just read, so updating the image in place is
  // consistent.
  image.Paint([&](int x, int y) { return image.at(x, y) + colour * (mask.at(x, y) * strength); });
}

void CoverMasked(Image& image, const Mask& mask, Rgb colour) {
  // Mask coverage is the blend weight: 1 replaces the pixel with colour, and 0 leaves it as it
  // was.
  image.Paint([&](int x, int y) { return Mix(image.at(x, y), colour, mask.at(x, y)); });
}

}  // namespace content
