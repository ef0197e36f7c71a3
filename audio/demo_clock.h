// The show's clock record: written only by the frame loop, read by the scenes.
#pragma once

#include <cstdint>

struct DemoClockRecord {
  std::uint32_t startTick;     // GetTickCount when the frame loop started
  std::uint32_t elapsedMs;     // milliseconds from startTick to the latest frame
  std::uint32_t stepsPending;  // milliseconds since the previous frame, counted down by updates
  std::uint32_t SongPos;       // heard stream bytes / 10000
};

extern DemoClockRecord DemoClock;
