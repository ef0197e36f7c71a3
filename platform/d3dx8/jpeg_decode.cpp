// JPEG decoding with libjpeg-turbo. The library reports errors through a callback that
// must not return; ours jumps back here, so corrupt data fails the call and never ends
// the process. Warnings (such as data ending early) count as errors too: a texture that
// decoded only in part is corrupt.
#include <csetjmp>
#include <cstdio>
#include <new>

// Before jpeglib.h, whose TRUE and FALSE macros would otherwise break the Windows types.
#include "platform/d3dx8/texture.h"

#include <jpeglib.h>

namespace {

constexpr JDIMENSION kMaxSide = 4096;

struct ErrorManager {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitWithError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) ExitWithError(info);  // a warning; trace messages (level >= 0) are ignored
}

}  // namespace

// No C++ object with a destructor is created between setjmp and a possible longjmp;
// the pixels live in the caller's `image`, the row pointer is plain.
bool DecodeJpeg(const void* data, std::size_t size, DecodedImage& image, std::string& error) {
  image = DecodedImage{};
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = ExitWithError;
  err.base.emit_message = EmitMessage;
  err.message[0] = '\0';
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    image = DecodedImage{};
    error = std::string("JPEG: ") + err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);  // data without an image is an error, reported above
  if (info.image_width > kMaxSide || info.image_height > kMaxSide) {
    error = "JPEG: image of " + std::to_string(info.image_width) + "x" +
            std::to_string(info.image_height) + " is larger than " + std::to_string(kMaxSide) +
            " pixels a side";
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Bytes B, G, R, 0xFF: little-endian 0xFFRRGGBB words.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  try {
    image.pixels.resize(std::size_t{info.output_width} * info.output_height);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    image = DecodedImage{};
    error = "JPEG: out of memory";
    return false;
  }
  image.width = info.output_width;
  image.height = info.output_height;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels.data() +
                                              std::size_t{info.output_scanline} * image.width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}
