// Song clock arithmetic of the soundtrack: sample frames, SongPos units and the musical grid.
//
// The show reads its clock as decoded bytes / 10000 of 44.1 kHz 16-bit stereo, so one
// SongPos unit is exactly 2500 frames. The tempo is chosen so that 60 units are two bars:
// a beat is 7.5 units = 18750 frames (141.12 BPM), which keeps every beat on a whole frame.
#pragma once

#include <cstdint>

namespace kvmusic {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr std::int64_t kBytesPerFrame = 4;  // 16-bit stereo
inline constexpr std::int64_t kBytesPerUnit = 10000;
inline constexpr std::int64_t kFramesPerUnit = kBytesPerUnit / kBytesPerFrame;
inline constexpr std::int64_t kFramesPerBeat = 18750;
inline constexpr int kBeatsPerBar = 4;
inline constexpr int kStepsPerBeat = 4;  // sixteenth notes
inline constexpr int kStepsPerBar = kBeatsPerBar * kStepsPerBeat;
inline constexpr std::int64_t kFramesPerBar = kFramesPerBeat * kBeatsPerBar;
inline constexpr double kBeatsPerMinute = 60.0 * kSampleRate / kFramesPerBeat;

constexpr std::int64_t UnitsToFrames(std::int64_t units) { return units * kFramesPerUnit; }

// The SongPos the show reads once `frame` frames have been heard (integer division, as the show does).
constexpr std::int64_t FramesToSongPos(std::int64_t frame) { return frame * kBytesPerFrame / kBytesPerUnit; }

// Offset of a sixteenth step from the start of a bar-aligned stretch. A step is 4687.5 frames,
// so odd steps round down by half a frame, far below what an ear resolves.
constexpr std::int64_t StepToFrames(std::int64_t step) { return step * kFramesPerBeat / kStepsPerBeat; }

inline double FramesToSeconds(std::int64_t frames) { return static_cast<double>(frames) / kSampleRate; }

}  // namespace kvmusic
