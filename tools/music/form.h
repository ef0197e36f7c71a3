// The form of the soundtrack: its parts, where they start in SongPos units, and what plays in each.
//
// Every part restarts the bar grid on its first frame, so each cut of the show is a downbeat.
// A part whose length is not whole bars ends on a short bar; in parts with a riser every
// note and drum stops kGapUnits before the end (and the mix is hushed there), so that the
// next downbeat lands as a drop.
#pragma once

#include <cstdint>
#include <span>

namespace kvmusic {

enum class Hats { None, Offbeat, Sixteenths };
enum class BassLine { None, Offbeat, Rolling, Held };

struct Part {
  int startUnit;
  int endUnit;  // exclusive
  const char* name;
  int progression;      // index into the chord progressions
  int barOffset;        // bar of the progression and motif the part opens on
  int kickFromBar;      // first bar with a kick; a large value keeps it out
  bool snare;           // backbeat snare and clap
  Hats hats;
  bool openHats;
  BassLine bass;
  bool pad;
  float padCutoffStart;  // Hz, swept linearly across the part
  float padCutoffEnd;
  bool arp;
  int lead;              // motif number, or -1
  bool leadHarmony;      // a second lead voice a third below the motif
  float level;           // overall velocity scale at the start of the part
  float levelEnd;        // ... and at its end (the closing fade)
  bool hitAtStart;       // impact + crash on the first downbeat
  bool crashAtStart;     // crash only
  bool riserAtEnd;       // riser over the last 20 units, then silence for kGapUnits
  bool holdWhole;        // pad and bass hold one chord for the whole part (the last chord)
};

inline constexpr int kRiserUnits = 15;  // the riser swells for this long ...
inline constexpr int kGapUnits = 5;     // ... then everything stops until the next part
inline constexpr int kSongEndUnit = 3500;
inline constexpr int kShowEndUnit = 3342;  // the show quits once SongPos passes this

std::span<const Part> SongParts();

// Total length of the rendered song in frames.
std::int64_t SongFrames();

// Where a frame falls on the grid: the part it belongs to, the bar counted from that part's
// start, the beat within the bar, and the position inside that beat in [0, 1).
struct GridPosition {
  int part;
  int bar;
  int beat;
  double beatFraction;
};

// Returns the grid position of `frame`; frames past the last part report the last part.
GridPosition LocateFrame(std::int64_t frame);

}  // namespace kvmusic
