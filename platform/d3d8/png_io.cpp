// Reading and writing PNG through libpng's simplified API. Depends on png_io.h.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/d3d8/png_io.h"

// Converts 0xAARRGGBB pixels to libpng's byte order. For example, 0x80FF2010 becomes R=FF G=20
// B=10, plus A=80 when alpha is kept. The caller must supply width*height pixels.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              bool withAlpha, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  // libpng cannot write an image with no rows or columns, so this is refused before any buffer is
  // sized.
  if (width <= 0 || height <= 0) return fail("empty image");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const int channels = withAlpha ? 4 : 3;
  std::vector<png_byte> bytes(static_cast<std::size_t>(width) * height * channels);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const std::uint32_t p = pixels[i];
    png_byte* out = &bytes[i * channels];
    out[0] = static_cast<png_byte>(p >> 16);
    out[1] = static_cast<png_byte>(p >> 8);
    out[2] = static_cast<png_byte>(p);
    if (withAlpha) out[3] = static_cast<png_byte>(p >> 24);
  }
  // A row stride of 0 tells libpng the rows are packed, so that each row is width*channels bytes.
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr))
    return fail(image.message[0] ? image.message : "cannot write PNG");
  return true;
}

bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
             int& height, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reading the header fills in width, height and the file's own format. libpng's message explains
  // a failure.
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = path + ": " + image.message;
    return false;
  }
  // Sizes are capped at 16384 per side before the buffer is allocated. This bounds the memory a
  // damaged or hostile file can request.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    if (error) *error = path + ": image size out of range";
    return false;
  }
  // Asking for RGBA makes libpng convert any input, such as grey, palette or RGB, so the loop
  // below always reads four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    if (error) *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const png_byte* p = &bytes[i * 4];
    // Repacks R,G,B,A bytes into 0xAARRGGBB, the inverse of WritePng's split.
    pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                (std::uint32_t{p[1]} << 8) | p[2];
  }
  return true;
}
