// The generated pictures, encoded and decoded as the show reads them: the 29 names, sizes,
// baseline coding, pure white, black edges where they are added, seamless where they
// scroll or wrap, and dark enough where they are stacked additively.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/d3dx8/d3dx8.h"
#include "tools/content/jpeg_writer.h"
#include "tools/content/show_textures.h"

namespace {

// Keeps the encoded bytes next to the decoded image, so one test can search the JPEG stream for
// frame markers while the others read pixels.
struct Decoded {
  std::string jpeg;
  DecodedImage image;
};

// Takes the 8-bit field at `shift` and scales it to 0..1; for p = 0x00FF8000 and shift 8 the field
// is 0x80 = 128, giving 128 / 255 ≈ 0.502.
float Channel(std::uint32_t p, int shift) { return static_cast<float>((p >> shift) & 255) / 255; }
// Unweighted mean of the fields at shifts 16, 8 and 0, so the top byte never counts; 0xFFFFFF
// gives 1 and 0x000000 gives 0.
float Brightness(std::uint32_t p) { return (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3; }

class TextureFiles : public ::testing::Test {
 protected:
  // Runs once before the suite's first test: builds every picture with the two fonts, encodes it
  // at its own quality and decodes it back. A picture whose name was already seen replaces the
  // earlier entry through operator[].
  static void SetUpTestSuite() {
    const content::Font bold(std::string(KELVARIN_FONT_DIR) + "/" + content::kBoldFontFile);
    const content::Font regular(std::string(KELVARIN_FONT_DIR) + "/" + content::kRegularFontFile);
    // Both fonts must load before any picture is built; otherwise setup stops here.
    ASSERT_TRUE(bold.ok() && regular.ok());
    for (const content::Picture& p : content::ShowPictures({bold, regular})) {
      Decoded& d = files_[p.name];
      d.jpeg = content::EncodeJpeg(p.image, content::JpegQuality(p));
      std::string error;
      ASSERT_TRUE(DecodeJpeg(d.jpeg.data(), d.jpeg.size(), d.image, error)) << p.name << error;
      // The decoded size must equal the source size, because Pixel indexes rows by the decoded
      // width.
      ASSERT_EQ(d.image.width, static_cast<UINT>(p.image.width()));
      ASSERT_EQ(d.image.height, static_cast<UINT>(p.image.height()));
    }
  }

  // Uses at(), so asking for a name that was never generated throws instead of inserting an empty
  // image.
  static const DecodedImage& Image(const std::string& name) { return files_.at(name).image; }
  // Row-major lookup with no bounds check: callers keep x below width and y below height.
  static std::uint32_t Pixel(const DecodedImage& im, UINT x, UINT y) {
    return im.pixels[y * im.width + x];
  }

  // Static so the pictures are built once and shared by every test in the suite.
  static std::map<std::string, Decoded> files_;
};

std::map<std::string, Decoded> TextureFiles::files_;

TEST_F(TextureFiles, AllTwentyNineAreBaselineJpegsWithPowerOfTwoSides) {
  const std::set<std::string> expected = {
      "speeder.jpg", "tex3.jpg",  "tex2.jpg",  "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
      "13.jpg",      "keu.jpg",   "01.jpg",    "02.jpg",     "circle.jpg", "psource.jpg",
      "dmg.jpg",     "dmg2.jpg",  "dmg3.jpg",  "dmg4.jpg",   "dmg5.jpg",   "dmg6.jpg",
      "cyborg.jpg",  "white.jpg", "scan1.jpg", "scan2.jpg",  "c1.jpg",     "c2.jpg",
      "c3.jpg",      "c4.jpg",    "c5.jpg",    "loading.jpg"};
  std::set<std::string> names;
  // Compared as sets of keys, so map order plays no part.
  for (const auto& [name, file] : files_) names.insert(name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(files_.size(), 28u);  // circle.jpg is one entry loaded twice
  for (const auto& [name, file] : files_) {
    const UINT w = file.image.width, h = file.image.height;
    // w & (w - 1) clears the lowest set bit and is zero only for a single bit: 256 & 255 = 0,
    // while 384 & 383 = 256 fails.
    EXPECT_TRUE(w <= 512 && h <= 512 && (w & (w - 1)) == 0 && (h & (h - 1)) == 0) << name;
    // A baseline frame header (SOF0) and no progressive one (SOF2).
    EXPECT_NE(file.jpeg.find("\xFF\xC0"), std::string::npos) << name;
    EXPECT_EQ(file.jpeg.find("\xFF\xC2"), std::string::npos) << name;
  }
}

TEST_F(TextureFiles, WhiteIsExactlyWhite) {
  // Only the low 24 bits are compared, so any decoded channel below 255 fails while the top byte
  // is free.
  for (std::uint32_t p : Image("white.jpg").pixels) ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(TextureFiles, AddedPicturesHaveBlackEdges) {
  for (const char* name : {"dmg.jpg", "dmg2.jpg", "dmg3.jpg", "dmg4.jpg", "dmg5.jpg", "dmg6.jpg",
                           "c1.jpg", "c2.jpg", "c3.jpg", "c4.jpg", "c5.jpg", "circle.jpg"}) {
    const DecodedImage& im = Image(name);
    float worst = 0;
    for (UINT x = 0; x < im.width; ++x) {
      // Top and bottom rows, then the left and right columns below: the worst brightness on any
      // border pixel.
      worst = std::max({worst, Brightness(Pixel(im, x, 0)), Brightness(Pixel(im, x, im.height - 1))});
    }
    for (UINT y = 0; y < im.height; ++y) {
      worst = std::max({worst, Brightness(Pixel(im, 0, y)), Brightness(Pixel(im, im.width - 1, y))});
    }
    // 0.03 of full scale is about 7.6 out of 255 per channel on average.
    EXPECT_LT(worst, 0.03f) << name;
  }
}

// The step across the wrap-around edge is no larger than the largest step between two
// neighbouring rows (or columns) inside the picture.
TEST_F(TextureFiles, ScrolledAndWrappedPicturesAreSeamless) {
  // Sum of absolute channel differences between rows a and b over every column, for blue, green
  // and red.
  auto rowStep = [](const DecodedImage& im, UINT a, UINT b) {
    float d = 0;
    for (UINT x = 0; x < im.width; ++x) {
      for (int s : {0, 8, 16}) d += std::fabs(Channel(Pixel(im, x, a), s) - Channel(Pixel(im, x, b), s));
    }
    return d;
  };
  auto columnStep = [](const DecodedImage& im, UINT a, UINT b) {
    float d = 0;
    for (UINT y = 0; y < im.height; ++y) {
      for (int s : {0, 8, 16}) d += std::fabs(Channel(Pixel(im, a, y), s) - Channel(Pixel(im, b, y), s));
    }
    return d;
  };
  for (const char* name : {"tex2.jpg", "tex3.jpg", "tex4-1.jpg", "tex5.jpg", "13.jpg", "keu.jpg",
                           "01.jpg", "scan1.jpg", "scan2.jpg"}) {
    const DecodedImage& im = Image(name);
    float rows = 0, columns = 0;
    // `y + 1 < height` keeps the unsigned index from wrapping and leaves the last row to the seam
    // check.
    for (UINT y = 0; y + 1 < im.height; ++y) rows = std::max(rows, rowStep(im, y, y + 1));
    for (UINT x = 0; x + 1 < im.width; ++x) columns = std::max(columns, columnStep(im, x, x + 1));
    // Last row against row 0 is the seam seen when the picture repeats vertically; the next line
    // does the same horizontally.
    EXPECT_LE(rowStep(im, im.height - 1, 0), rows) << name << " top/bottom";
    EXPECT_LE(columnStep(im, im.width - 1, 0), columns) << name << " left/right";
  }
}

TEST_F(TextureFiles, StackedAdditiveLayersAreMidDark) {
  for (const char* name : {"tex4-1.jpg", "scan2.jpg", "tex3.jpg", "circle.jpg", "01.jpg"}) {
    float sum = 0;
    for (std::uint32_t p : Image(name).pixels) sum += Brightness(p);
    // Mean brightness over every pixel must stay below 0.35.
    EXPECT_LT(sum / static_cast<float>(Image(name).pixels.size()), 0.35f) << name;
  }
}

}  // namespace
