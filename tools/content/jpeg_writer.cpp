/*
 * Encodes an image as a baseline JPEG in memory with libjpeg and returns the bytes as a string.
 * The image is converted to 8-bit RGB rows once, and the compressor is configured before
 * jpeg_start_compress. It then takes those rows one scanline at a time.
 */
#include "tools/content/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace content {

std::string EncodeJpeg(const Image& image, int quality) {
  const std::vector<std::uint8_t> rows = image.ToBytes();
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);  // only programming errors can fail here
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and sets its size on finish; the buffer is released with
  // free below.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = FALSE;  // baseline with the standard tables
  // Sampling factor 1 for all three components keeps colour at full resolution, so there is no
  // chroma subsampling.
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  const int stride = image.width() * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline counts the rows written so far, so it indexes the next row of the packed byte
    // buffer.
    JSAMPROW row = const_cast<JSAMPROW>(rows.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace content
