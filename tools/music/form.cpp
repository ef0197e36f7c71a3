/*
 * Holds the song's fixed part table and maps frame positions onto it. The rows are contiguous and
 * ascending, each startUnit equal to the previous endUnit, from 0 up to 3500, which matches
 * kSongEndUnit. SongFrames converts that end to frames. LocateFrame scans the rows to find the
 * part that holds a frame, then measures bars and beats from that part's start, which gives every
 * part its own bar grid.
 */
#include "tools/music/form.h"

#include <algorithm>
#include <array>

#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Stored as kickFromBar in the rows meant to have no kick: the opening, dimming and last-chord
// parts.
constexpr int kNoKick = 1000;

// One row per part. Boundaries from 516 on are the cuts of the show; the white section
// alternates tunnel (motif 0, arpeggio) and source (motif 1) every two bars, the source
// segments answering with the second half of the loop.
constexpr std::array<Part, 21> kParts{{
    // start end  name                     prog bar kick   snare  hats               open   bass                pad   cut0   cut1   arp    lead harm  lvl   lvlEnd hit    crash  riser  hold
    {0,    180,  "opening spheres",        0, 0, kNoKick, false, Hats::None,       false, BassLine::Held,    true, 900,  2400, true,  -1, false, 1.0f,  1.0f, false, false, false, false},
    {180,  300,  "opening, beat enters",   0, 0, 0,       false, Hats::Offbeat,    false, BassLine::Offbeat, true, 1900, 2400, true,  -1, false, 0.9f,  1.0f, false, true,  false, false},
    {300,  420,  "banners",                0, 0, 0,       true,  Hats::Sixteenths, false, BassLine::Rolling, true, 1800, 2800, true,  -1, false, 1.0f,  1.0f, false, true,  false, false},
    {420,  516,  "banners, light snaps",   0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 2600, 3600, true,  1,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {516,  580,  "tunnel 1",               0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 3500, true,  0,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {580,  640,  "source 1",               0, 2, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 3500, false, 1,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {640,  700,  "tunnel 2",               0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 3500, true,  0,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {700,  760,  "source 2",               0, 2, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 3500, false, 1,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {760,  850,  "tunnel 3",               0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 3500, true,  0,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {850,  1035, "source 3",               0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3000, 4500, true,  1,  true , 1.0f,  1.0f, true,  true,  true,  false},
    {1035, 1300, "ring column",            1, 0, 4,       false, Hats::Offbeat,    false, BassLine::Held,    true, 700,  3000, true,  -1, false, 0.85f, 1.0f, true,  true,  true,  false},
    {1300, 1600, "nested spheres",         0, 0, 0,       false, Hats::Offbeat,    true,  BassLine::Offbeat, true, 1500, 3500, true,  -1, false, 0.9f,  1.0f, true,  true,  true,  false},
    {1600, 1750, "cyborg, far",            2, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 900,  1600, false, -1, false, 1.0f,  1.0f, true,  true,  true,  false},
    {1750, 1900, "spinning shape",         0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 2500, 3500, true,  1,  false, 1.0f,  1.0f, true,  true,  true,  false},
    {1900, 2250, "cyborg, close-up",       0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3000, 4500, true,  0,  true , 1.0f,  1.0f, true,  true,  true,  false},
    {2250, 2400, "model with planes",      3, 0, 0,       true,  Hats::Offbeat,    false, BassLine::Offbeat, true, 2500, 3000, false, 2,  false, 0.95f, 1.0f, true,  true,  true,  false},
    {2400, 2600, "carousel",               3, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3000, 4500, true,  2,  true , 1.0f,  1.0f, true,  true,  true,  false},
    {2600, 2800, "model trio",             0, 0, 0,       true,  Hats::Sixteenths, true,  BassLine::Rolling, true, 3500, 5000, true,  0,  true , 1.0f,  1.0f, true,  true,  true,  false},
    {2800, 3100, "closing",                4, 0, 0,       false, Hats::Offbeat,    false, BassLine::Offbeat, true, 3000, 2500, true,  -1, false, 0.95f, 0.85f, true, true,  false, false},
    {3100, 3310, "dimming",                4, 0, kNoKick, false, Hats::None,       false, BassLine::Held,    true, 2500, 500,  true,  -1, false, 0.8f,  0.3f, false, false, false, false},
    {3310, 3500, "last chord",             5, 0, kNoKick, false, Hats::None,       false, BassLine::Held,    true, 1800, 600,  false, -1, false, 0.8f,  0.8f, true,  false, false, true},
}};

}  // namespace

// Returns a view of the static table, so the span stays valid for the whole run and no copy is
// made.
std::span<const Part> SongParts() { return kParts; }

// kSongEndUnit equals the endUnit of the last row, so the song ends exactly where the table ends.
std::int64_t SongFrames() { return UnitsToFrames(kSongEndUnit); }

GridPosition LocateFrame(std::int64_t frame) {
  auto parts = SongParts();
  int index = 0;
  // Keeps the last row whose start is at or before frame; this finds the containing part only
  // because the starts ascend. The loop never breaks early, so it always visits all 21 rows.
  for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
    if (UnitsToFrames(parts[i].startUnit) <= frame) index = i;
  }
  // A negative frame stays in part 0 with its offset clamped to 0; a frame past the last part
  // keeps counting bars beyond that part's end.
  const std::int64_t offset = std::max<std::int64_t>(0, frame - UnitsToFrames(parts[index].startUnit));
  // Example: an offset of 9.25 beats gives beats = 9, bar = 9 / kBeatsPerBar, beat = 9 %
  // kBeatsPerBar, and a beatFraction of 0.25 from the leftover frames.
  const std::int64_t beats = offset / kFramesPerBeat;
  GridPosition pos;
  pos.part = index;
  pos.bar = static_cast<int>(beats / kBeatsPerBar);
  pos.beat = static_cast<int>(beats % kBeatsPerBar);
  // Integer division drops partial beats, so beatFraction holds the remainder and stays in [0, 1).
  pos.beatFraction = static_cast<double>(offset % kFramesPerBeat) / kFramesPerBeat;
  return pos;
}

}  // namespace kvmusic
