// Writing texture and frame images as PNG through libpng. Depends on trace_recorder.h.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/d3d8/trace_recorder.h"

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              bool withAlpha, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = path + ": " + why;
    return false;
  };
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
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr))
    return fail(image.message[0] ? image.message : "cannot write PNG");
  return true;
}
