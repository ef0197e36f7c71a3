// The capture's virtual clock: frame k of a run at F frames per second sees exactly k
// frames' worth of the song and of the millisecond tick, so every run gives the same frames.
#pragma once

#include <cstdint>

constexpr std::uint64_t kStreamBytesPerSecond = 176400;  // 44.1 kHz, 16-bit stereo
constexpr std::uint32_t kBytesPerSongPos = 10000;

// floor(k * 176400 / F): the heard stream position of frame k.
std::uint32_t VirtualStreamBytes(std::uint64_t frame, int fps);
// floor(k * 1000 / F): milliseconds from the loop's start to frame k.
std::uint32_t VirtualTickOffset(std::uint64_t frame, int fps);
// The first frame whose SongPos is at least `songPos`.
std::uint64_t FirstFrameAtSongPos(std::uint32_t songPos, int fps);
