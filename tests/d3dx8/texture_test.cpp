// Textures from JPEG data: sizes, formats, resampling, and corrupt data failing cleanly.
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3dx8/texture.h"
#include "platform/d3dx8/texture_resample.h"
#include "tests/d3dx8/fake_device.h"

// After the Windows types, whose TRUE and FALSE its macros would break.
#include <jpeglib.h>

namespace {

// Encodes width x height pixels given as 0xRRGGBB (or grey levels when `grey`).
std::vector<unsigned char> EncodeJpeg(int width, int height, bool grey,
                                      std::uint32_t (*pixel)(int x, int y)) {
  // Default libjpeg error handling is used as is, and no setjmp recovery is set up for the
  // encoder, so the helper assumes its inputs always encode.
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows `buffer` itself and sets `size` when compression finishes; the
  // caller must release the buffer with free, which happens after the copy below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults reads in_color_space to pick its defaults, so it must come after the colour
  // space and component count are set.
  jpeg_set_defaults(&info);
  // Quality 100 with baseline forced still quantises, so the tests compare decoded colours with a
  // tolerance rather than exactly.
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The row is sized for three components even in grey mode; grey rows use only the first `width`
  // bytes.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      // next_scanline is the row being written and rises by one per jpeg_write_scanlines call, so
      // it serves as y.
      const std::uint32_t p = pixel(x, static_cast<int>(info.next_scanline));
      if (grey) {
        // Grey images take only the low byte of the callback's value.
        row[x] = static_cast<unsigned char>(p & 0xFF);
      } else {
        // Each channel byte comes from shifting 0xRRGGBB; the narrowing cast keeps the low eight
        // bits of each shifted value.
        row[3 * x] = static_cast<unsigned char>(p >> 16);
        row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
        row[3 * x + 2] = static_cast<unsigned char>(p);
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The data is copied out first, because the buffer belongs to libjpeg's allocation and is freed
  // on the next line.
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Red is 40 per column, green 60 per row and blue fixed at 0x80; for example (5, 3) gives (200,
// 180, 128).
std::uint32_t Gradient(int x, int y) {
  return (static_cast<std::uint32_t>(x * 40) << 16) | (static_cast<std::uint32_t>(y * 60) << 8) | 0x80;
}

// Wraps the Ex call so tests name only what they vary: unknown format, default size, one level and
// no image info unless given.
HRESULT Create(FakeDevice& device, const std::vector<unsigned char>& jpeg, IDirect3DTexture8** tex,
               D3DFORMAT format = D3DFMT_UNKNOWN, UINT width = D3DX_DEFAULT,
               UINT height = D3DX_DEFAULT, UINT levels = 1, D3DXIMAGE_INFO* info = nullptr) {
  // Usage 0, managed pool, linear filtering for image and mips, no colour key and no palette.
  return D3DXCreateTextureFromFileInMemoryEx(
      &device, jpeg.data(), static_cast<UINT>(jpeg.size()), width, height, levels, 0, format,
      D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, info, nullptr, tex);
}

TEST(JpegTexture, PowerOfTwoImageIsCopiedTexelForTexel) {
  FakeDevice device;
  const std::vector<unsigned char> jpeg = EncodeJpeg(8, 4, false, Gradient);
  DecodedImage decoded;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), decoded, error)) << error;
  ASSERT_EQ(decoded.width, 8u);
  ASSERT_EQ(decoded.height, 4u);
  // Decoded pixels are 0xAARRGGBB with alpha forced to 0xFF, since a JPEG has no alpha channel.
  for (std::uint32_t p : decoded.pixels) EXPECT_EQ(p >> 24, 0xFFu);
  // Near the source colour (200, 180, 128); the encoder halves the colour resolution.
  EXPECT_NEAR(static_cast<int>((decoded.pixels[3 * 8 + 5] >> 16) & 0xFF), 200, 8);
  // Index 3 * 8 + 5 is row 3, column 5 of the 8-wide image, where Gradient gives red 200 and green
  // 180.
  EXPECT_NEAR(static_cast<int>((decoded.pixels[3 * 8 + 5] >> 8) & 0xFF), 180, 8);

  IDirect3DTexture8* tex = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(Create(device, jpeg, &tex, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, 1, &info),
            D3D_OK);
  // The downcast lets the test read the size, format, texels and lock counts that the fake device
  // recorded.
  auto* fake = static_cast<FakeTexture*>(tex);
  EXPECT_EQ(fake->width, 8u);
  EXPECT_EQ(fake->height, 4u);
  EXPECT_EQ(fake->levels, 1u);
  // With D3DFMT_UNKNOWN the texture is created as X8R8G8B8.
  EXPECT_EQ(fake->format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(fake->pool, D3DPOOL_MANAGED);
  // An 8x4 image needs no resizing, so the texels must equal the decoded pixels exactly.
  EXPECT_EQ(fake->texels, decoded.pixels);
  // All texels are written within a single lock and unlock of the texture.
  EXPECT_EQ(fake->locks, 1);
  EXPECT_EQ(fake->unlocks, 1);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  tex->Release();
}

// A 5x3 image with no size given becomes 8x4, each side rounded up to the next power of two;
// asking for 0 behaves like D3DX_DEFAULT.
TEST(JpegTexture, OtherSizesRoundUpToPowersOfTwoWithLinearResampling) {
  FakeDevice device;
  const std::vector<unsigned char> jpeg = EncodeJpeg(5, 3, false, Gradient);
  DecodedImage decoded;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), decoded, error));
  struct Case {
    UINT width, height;        // asked for
    UINT texWidth, texHeight;  // made
  };
  for (const Case& c : {Case{D3DX_DEFAULT, D3DX_DEFAULT, 8, 4}, Case{0, 0, 8, 4},
                        Case{16, 3, 16, 4}, Case{1, 1, 1, 1}}) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(Create(device, jpeg, &tex, D3DFMT_A8R8G8B8, c.width, c.height), D3D_OK);
    auto* fake = static_cast<FakeTexture*>(tex);
    EXPECT_EQ(fake->width, c.texWidth);
    EXPECT_EQ(fake->height, c.texHeight);
    EXPECT_EQ(fake->format, D3DFMT_A8R8G8B8);
    // The texture must hold exactly what ResampleLinear produces from the decoded pixels, so any
    // change to the resampler shows up in both.
    EXPECT_EQ(fake->texels, ResampleLinear(decoded.pixels, 5, 3, c.texWidth, c.texHeight));
    EXPECT_EQ(fake->texels[0] >> 24, 0xFFu);  // JPEGs are opaque
    tex->Release();
  }
}

TEST(JpegTexture, LinearResampleOfARamp) {
  // Texel centres of a 2-texel ramp stretched to 4 land at -0.25, 0.25, 0.75, 1.25 (clamped).
  const std::vector<std::uint32_t> ramp = {0xFF000000u, 0xFFFF00FFu};
  // Interpolated channels come out as 0.25 * 255 = 63.75, giving 0x40, and 0.75 * 255 = 191.25,
  // giving 0xBF; green stays 0 in both end texels.
  EXPECT_EQ(ResampleLinear(ramp, 2, 1, 4, 1),
            (std::vector<std::uint32_t>{0xFF000000u, 0xFF400040u, 0xFFBF00BFu, 0xFFFF00FFu}));
  // Point sampling picks the nearer source texel: the centres at -0.25 and 0.25 map to texel 0,
  // and 0.75 and 1.25 map to texel 1.
  EXPECT_EQ(ResamplePoint(ramp, 2, 1, 4, 1),
            (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFFFF00FFu, 0xFFFF00FFu}));
  // A same-size resample is a copy.
  EXPECT_EQ(ResampleLinear(ramp, 2, 1, 2, 1), ramp);
}

TEST(JpegTexture, GreyscaleImagesDecodeToGreyTexels) {
  const std::vector<unsigned char> jpeg =
      EncodeJpeg(4, 4, true, [](int, int) -> std::uint32_t { return 0x7F; });
  DecodedImage decoded;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), decoded, error)) << error;
  // Grey level 0x7F is copied into red, green and blue, with opaque alpha.
  for (std::uint32_t p : decoded.pixels) EXPECT_EQ(p, 0xFF7F7F7Fu);
}

TEST(JpegTexture, CorruptDataFailsWithoutATexture) {
  const std::vector<unsigned char> good = EncodeJpeg(16, 16, false, Gradient);
  std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> garbled = good;
  // Every seventh byte is flipped from one third of the way in, stopping two bytes before the end
  // so that the tail of the file stays intact.
  for (std::size_t i = good.size() / 3; i < good.size() - 2; i += 7) garbled[i] ^= 0x5A;
  // Only the first two bytes, the JPEG signature, remain.
  std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 2);
  const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
  // A 4100-pixel width is valid JPEG but above the 4096-pixel limit that the error message must
  // name.
  const std::vector<unsigned char> tooWide =
      EncodeJpeg(4100, 1, true, [](int, int) -> std::uint32_t { return 0; });

  struct Case {
    const char* name;
    const std::vector<unsigned char>* data;
    const char* reason;
  };
  for (const Case& c : {Case{"truncated", &truncated, "JPEG"}, Case{"garbled", &garbled, "JPEG"},
                        Case{"signature only", &headerOnly, "JPEG"},
                        Case{"not a JPEG", &text, "JPEG"}, Case{"too wide", &tooWide, "4096"}}) {
    SCOPED_TRACE(c.name);
    DecodedImage decoded;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(c.data->data(), c.data->size(), decoded, error));
    // Each failure must explain itself, and the message must contain the case's word.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(decoded.pixels.empty());
    FakeDevice device;
    // The output starts as a non-null pointer so that the test proves a failure writes nullptr.
    IDirect3DTexture8* tex = reinterpret_cast<IDirect3DTexture8*>(&device);
    EXPECT_EQ(Create(device, *c.data, &tex), D3DXERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
  }
}

TEST(JpegTexture, UnsupportedRequestsAndDeviceFailuresAreReported) {
  const std::vector<unsigned char> jpeg = EncodeJpeg(4, 4, false, Gradient);
  FakeDevice device;
  IDirect3DTexture8* tex = nullptr;
  // R5G6B5 is refused as a target format, and levels 0 asks for a full mip chain, which is also
  // refused.
  EXPECT_EQ(Create(device, jpeg, &tex, D3DFMT_R5G6B5), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(device, jpeg, &tex, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);  // a mip chain
  // 8192 exceeds the largest accepted texture width.
  EXPECT_EQ(Create(device, jpeg, &tex, D3DFMT_UNKNOWN, 8192, 8), D3DERR_INVALIDCALL);
  // A zero data size is refused before any decoding.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(&device, jpeg.data(), 0, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &tex),
            D3DERR_INVALIDCALL);
  // The fake device refuses texture creation; the loader must report D3DERR_OUTOFVIDEOMEMORY and
  // leave the output null.
  device.failCreateTexture = true;
  EXPECT_EQ(Create(device, jpeg, &tex), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(tex, nullptr);
}

}  // namespace
