// MP3 encoding of the master with LAME. The first frame of the file carries the encoder's
// info tag (encoder delay, padding, exact length), so gapless decoders return exactly the
// frames that were encoded, which the show's clock depends on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvmusic {

struct Mp3Settings {
  int sampleRate = 44100;
  int bitrateKbps = 192;  // constant bitrate
  int quality = 2;        // LAME's algorithm quality, 0 best .. 9 fastest
};

// `interleaved` holds 16-bit stereo frames. Returns false with a reason on failure.
bool EncodeMp3(std::span<const std::int16_t> interleaved, const Mp3Settings& settings,
               std::vector<std::uint8_t>* out, std::string* error);

}  // namespace kvmusic
