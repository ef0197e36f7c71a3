#include "tools/music/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kvmusic {
namespace {

struct LameCloser {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameHandle = std::unique_ptr<lame_global_flags, LameCloser>;

constexpr int kChunkFrames = 8192;

// Worst case output size of one encode call, from LAME's own guidance: 1.25 x samples + 7200.
constexpr int kChunkBytes = kChunkFrames * 5 / 4 + 7200;

}  // namespace

bool EncodeMp3(std::span<const std::int16_t> interleaved, const Mp3Settings& settings,
               std::vector<std::uint8_t>* out, std::string* error) {
  out->clear();
  if (interleaved.size() % 2 != 0) {
    *error = "stereo input must hold whole frames";
    return false;
  }
  LameHandle lame(lame_init());
  if (!lame) {
    *error = "the encoder could not be created";
    return false;
  }
  lame_global_flags* gf = lame.get();
  lame_set_in_samplerate(gf, settings.sampleRate);
  lame_set_out_samplerate(gf, settings.sampleRate);
  lame_set_num_channels(gf, 2);
  lame_set_mode(gf, JOINT_STEREO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, settings.bitrateKbps);
  lame_set_quality(gf, settings.quality);
  lame_set_bWriteVbrTag(gf, 1);
  // No ID3 tags: the info tag has to be the very first frame of the file.
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    *error = "the encoder rejected its settings";
    return false;
  }

  std::vector<unsigned char> chunk(kChunkBytes);
  std::vector<short> pcm(static_cast<std::size_t>(kChunkFrames) * 2);
  const std::size_t frames = interleaved.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min<std::size_t>(kChunkFrames, frames - done);
    // LAME takes a non-const buffer; it gets a copy of the input.
    std::copy_n(interleaved.begin() + static_cast<std::ptrdiff_t>(done * 2), count * 2, pcm.begin());
    const int bytes = lame_encode_buffer_interleaved(gf, pcm.data(), static_cast<int>(count), chunk.data(),
                                                     static_cast<int>(chunk.size()));
    if (bytes < 0) {
      *error = "encoding failed (LAME error " + std::to_string(bytes) + ")";
      return false;
    }
    out->insert(out->end(), chunk.begin(), chunk.begin() + bytes);
    done += count;
  }
  const int tail = lame_encode_flush(gf, chunk.data(), static_cast<int>(chunk.size()));
  if (tail < 0) {
    *error = "flushing the encoder failed (LAME error " + std::to_string(tail) + ")";
    return false;
  }
  out->insert(out->end(), chunk.begin(), chunk.begin() + tail);

  // The stream opens with a placeholder frame; now that the totals are known, the real info
  // tag replaces it in place.
  std::vector<unsigned char> tag(chunk.size());
  const std::size_t tagBytes = lame_get_lametag_frame(gf, tag.data(), tag.size());
  if (tagBytes == 0 || tagBytes > tag.size() || tagBytes > out->size()) {
    *error = "the encoder produced no info tag";
    return false;
  }
  std::memcpy(out->data(), tag.data(), tagBytes);
  return true;
}

}  // namespace kvmusic
