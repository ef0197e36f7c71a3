#include "tools/music/song.h"

#include <algorithm>

#include "tools/music/form.h"
#include "tools/music/mix.h"
#include "tools/music/score.h"
#include "tools/music/timing.h"

namespace kvmusic {

RenderedSong RenderSong() {
  const std::int64_t frames = SongFrames();
  StereoBuffer mix = RenderMix(ComposeScore(), frames);
  // The reverb of the last chord would be cut at the end of the file: let it fade out.
  const std::int64_t fade = kSampleRate;
  for (std::int64_t i = frames - fade; i < frames; ++i) {
    const float g = static_cast<float>(frames - i) / static_cast<float>(fade);
    mix.left[static_cast<std::size_t>(i)] *= g;
    mix.right[static_cast<std::size_t>(i)] *= g;
  }
  RenderedSong song;
  song.pcm = Master(std::move(mix), MasterSettings{}, &song.report);
  return song;
}

}  // namespace kvmusic
