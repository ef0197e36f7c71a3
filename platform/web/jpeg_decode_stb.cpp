// JPEG decoding for the browser build, with the stb_image decoder that Debian ships as
// source (libstb-dev), compiled into the module: texture creation stays synchronous, as
// the show expects, which the browser's own (asynchronous) image decoders cannot offer.
// It reads the same baseline and progressive files as libjpeg-turbo on the desktop; its
// integer inverse DCT and chroma upsampling differ from libjpeg-turbo's in rounding, so a
// few texels can differ by a step or two of 255. stb_image pads data that ends early
// instead of failing, so a file must end with its end-of-image marker here: a texture
// that decoded only in part is corrupt, as on the desktop.
// Depends on stb_image.h (libstb-dev). Limits: 4096 pixels a side, as on the desktop.
#include <cstring>
#include <new>

#include "platform/d3dx8/texture.h"

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma clang diagnostic pop

namespace {

constexpr int kMaxSide = 4096;

bool EndsWithEndOfImage(const unsigned char* bytes, std::size_t size) {
  return size >= 4 && bytes[size - 2] == 0xFF && bytes[size - 1] == 0xD9;
}

}  // namespace

bool DecodeJpeg(const void* data, std::size_t size, DecodedImage& image, std::string& error) {
  image = DecodedImage{};
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    error = "JPEG: data too large";
    return false;
  }
  const int length = static_cast<int>(size);
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(bytes, length, &width, &height, &components)) {
    error = std::string("JPEG: ") + stbi_failure_reason();
    return false;
  }
  if (width > kMaxSide || height > kMaxSide) {
    error = "JPEG: image of " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than " + std::to_string(kMaxSide) + " pixels a side";
    return false;
  }
  if (!EndsWithEndOfImage(bytes, size)) {
    error = "JPEG: data ends before the end of the image";
    return false;
  }
  unsigned char* rgb = stbi_load_from_memory(bytes, length, &width, &height, &components, 3);
  if (!rgb) {
    error = std::string("JPEG: ") + stbi_failure_reason();
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  try {
    image.pixels.resize(count);
  } catch (const std::bad_alloc&) {
    stbi_image_free(rgb);
    image = DecodedImage{};
    error = "JPEG: out of memory";
    return false;
  }
  for (std::size_t i = 0; i < count; ++i)
    image.pixels[i] = 0xFF000000u | (std::uint32_t{rgb[3 * i]} << 16) |
                      (std::uint32_t{rgb[3 * i + 1]} << 8) | std::uint32_t{rgb[3 * i + 2]};
  stbi_image_free(rgb);
  image.width = static_cast<UINT>(width);
  image.height = static_cast<UINT>(height);
  return true;
}
