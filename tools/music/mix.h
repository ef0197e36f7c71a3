// The mix: renders every instrument group of the score onto one stereo float bus, with
// kick ducking on the sustained groups and the delay and reverb sends. No limiting here.
#pragma once

#include "tools/music/score.h"
#include "tools/music/stereo_buffer.h"

namespace kvmusic {

StereoBuffer RenderMix(const Score& score, std::int64_t frames);

}  // namespace kvmusic
