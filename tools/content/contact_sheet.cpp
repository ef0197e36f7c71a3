/*
 * Writes images as 8-bit RGB PNG files through libpng, and lays a set of pictures out as one grid
 * image with a label under each. WriteContactSheet point-samples each picture into its cell of a
 * dark sheet and sets every label into one shared coverage mask. It then lays that mask over the
 * sheet in near-white in a single pass and hands the sheet to WritePng. WritePng converts the
 * sheet to bytes once and feeds libpng one row at a time.
 */
#include "tools/content/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <png.h>

namespace content {

bool WritePng(const Image& image, const std::string& path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // The error code is ignored here, so a folder that cannot be made shows up as the fopen failure
  // below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng jumps back to this setjmp on any later encoding error, so this branch is also the
  // cleanup path for failures inside the calls that follow.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "cannot encode %s\n", path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> bytes = image.ToBytes();
  for (int y = 0; y < image.height(); ++y) {
    // ToBytes packs rows with no padding, so row y starts at y * width * 3; a 100-pixel-wide image
    // has its second row at byte 300.
    png_write_row(png, bytes.data() + static_cast<std::size_t>(y * image.width() * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteContactSheet(const std::vector<Picture>& pictures, const Font& font,
                       const std::string& path) {
  constexpr int kCell = 256, kPad = 12, kLabel = 28, kColumns = 6;
  // Rounds up, so a partial last row still gets space: 7 pictures give (7 + 5) / 6 = 2 rows.
  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  // Each cell is 256 + 24 = 280 pixels wide and 256 + 28 + 24 = 308 high, leaving a 28-pixel band
  // for the label.
  const int cellW = kCell + 2 * kPad, cellH = kCell + kLabel + 2 * kPad;
  Image sheet(kColumns * cellW, rows * cellH, {0.16f, 0.16f, 0.18f});
  Mask labels(sheet.width(), sheet.height());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Image& p = pictures[i].image;
    const int x0 = static_cast<int>(i % kColumns) * cellW + kPad;
    const int y0 = static_cast<int>(i / kColumns) * cellH + kPad;
    // Scale the longer side to the cell, keeping the aspect; point sampling is enough here.
    const float scale = static_cast<float>(kCell) / static_cast<float>(std::max(p.width(), p.height()));
    // The picture is scaled so its longer side fills the cell: a 512x256 picture gets scale 0.5
    // and covers 256x128.
    const int w = static_cast<int>(static_cast<float>(p.width()) * scale);
    const int h = static_cast<int>(static_cast<float>(p.height()) * scale);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Maps each sheet pixel back to its source pixel; the min keeps float rounding from
        // reading one past the last column or row.
        const int sx = std::min(p.width() - 1, static_cast<int>(static_cast<float>(x) / scale));
        const int sy = std::min(p.height() - 1, static_cast<int>(static_cast<float>(y) / scale));
        sheet.at(x0 + x, y0 + y) = p.at(sx, sy);
      }
    }
    const std::string label = pictures[i].name + "  " + std::to_string(p.width()) + "x" +
                              std::to_string(p.height());
    // Centres the label on the cell's middle, with its baseline 20 pixels below the bottom of the
    // scaled picture, inside the label band.
    font.Draw(labels, label, 16, static_cast<float>(x0 + kCell / 2),
              static_cast<float>(y0 + h + 20));
  }
  // All labels are gathered in one mask first so the sheet is painted once and overlapping glyph
  // coverage stays clamped at 1.
  CoverMasked(sheet, labels, {0.95f, 0.95f, 0.95f});
  return WritePng(sheet, path);
}

}  // namespace content
