// The fixed table of scene procedures placed on the song clock.
#pragma once

#include <cstdint>

#include "scenes/scene_proc.h"

struct TimelineEntry {
  std::uint32_t start;  // first SongPos of the row (inclusive)
  std::uint32_t end;    // SongPos at which it stops (exclusive)
  SceneProc scene;
  bool active;          // rendered in the latest frame: gets that many updates next frame
};

constexpr int TimelineRows = 19;
extern TimelineEntry Timeline[TimelineRows];

// The show ends once SongPos passes this.
constexpr std::uint32_t SongEndMark = 3342;

// Fills every row in table order, every `active` false.
void FillTimeline();
