#include "tools/music/song.h"

#include <algorithm>

#include "tools/music/form.h"
#include "tools/music/mix.h"
#include "tools/music/score.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Tails of the kick, pads and room would fill the silence before a drop; pulling the whole
// mix down there makes the next downbeat land like a door slammed open.
void HushDropGaps(StereoBuffer& mix) {
  constexpr float kGapLevel = 0.2f;
  const std::int64_t fadeOut = kSampleRate / 100;
  const std::int64_t fadeIn = kSampleRate / 1000;
  for (const Part& part : SongParts()) {
    if (!part.riserAtEnd) continue;
    const std::int64_t from = UnitsToFrames(part.endUnit - kGapUnits);
    const std::int64_t to = UnitsToFrames(part.endUnit);
    for (std::int64_t i = from; i < to && i < mix.Frames(); ++i) {
      const float out = std::min(1.0f, static_cast<float>(i - from) / static_cast<float>(fadeOut));
      const float back = std::min(1.0f, static_cast<float>(to - i) / static_cast<float>(fadeIn));
      const float g = 1.0f - (1.0f - kGapLevel) * std::min(out, back);
      mix.left[static_cast<std::size_t>(i)] *= g;
      mix.right[static_cast<std::size_t>(i)] *= g;
    }
  }
}

}  // namespace

RenderedSong RenderSong() {
  const std::int64_t frames = SongFrames();
  StereoBuffer mix = RenderMix(ComposeScore(), frames);
  HushDropGaps(mix);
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
