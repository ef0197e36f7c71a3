// Baseline JPEG encoding with libjpeg-turbo's compressor: standard Huffman tables, no
// progressive scans, no chroma subsampling (lettering stays sharp). Deterministic.
#pragma once

#include <string>

#include "tools/content/image.h"

namespace content {

std::string EncodeJpeg(const Image& image, int quality);

}  // namespace content
