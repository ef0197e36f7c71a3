/*
 * Converts frame numbers to stream bytes and milliseconds, multiplying before dividing so each
 * result is an exact floor.
 */
#include "tools/capture/virtual_clock.h"

std::uint32_t VirtualStreamBytes(std::uint64_t frame, int fps) {
  return static_cast<std::uint32_t>(frame * kStreamBytesPerSecond / static_cast<std::uint64_t>(fps));
}

std::uint32_t VirtualTickOffset(std::uint64_t frame, int fps) {
  return static_cast<std::uint32_t>(frame * 1000u / static_cast<std::uint64_t>(fps));
}

std::uint64_t FirstFrameAtSongPos(std::uint32_t songPos, int fps) {
  // floor(k * 176400 / F) >= songPos * 10000 holds exactly when k * 176400 >= that * F.
  const std::uint64_t bytes = std::uint64_t{songPos} * kBytesPerSongPos;
  const std::uint64_t scaled = bytes * static_cast<std::uint64_t>(fps);
  // Ceiling division: songPos 1 at 30 fps scales to 300000, and 300000 / 176400 = 1.70 rounds up
  // to frame 2.
  return (scaled + kStreamBytesPerSecond - 1) / kStreamBytesPerSecond;
}
