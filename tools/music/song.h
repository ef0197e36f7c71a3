// The whole soundtrack: compose, mix and master, to 16-bit stereo PCM at 44.1 kHz.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/music/master.h"

namespace kvmusic {

struct RenderedSong {
  std::vector<std::int16_t> pcm;  // interleaved stereo, SongFrames() frames
  MasterReport report;
};

RenderedSong RenderSong();

}  // namespace kvmusic
