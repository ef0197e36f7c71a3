// The score: every sound of the song as timed events, composed from the form.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/music/instruments.h"

namespace kvmusic {

struct DrumHit {
  std::int64_t frame;
  float velocity;
  float pan;
};

struct Sweep {
  std::int64_t start;
  std::int64_t length;
  float velocity;
  bool tonal;
};

struct Score {
  std::vector<DrumHit> kicks, snares, claps, closedHats, openHats, crashes, impacts;
  std::vector<Sweep> risers;
  std::vector<NoteEvent> bass, lead, arp;
  std::vector<PadChord> pads;
};

Score ComposeScore();

}  // namespace kvmusic
