// The instruments of the soundtrack. Each call synthesises one sound into a bus at a given
// frame; every sound keeps its own oscillators, filters and envelopes, so calls are independent
// and the result depends only on the arguments (noise comes from the seed).
#pragma once

#include <array>
#include <cstdint>

#include "tools/music/stereo_buffer.h"

namespace kvmusic {

struct NoteEvent {
  std::int64_t start;  // frame
  std::int64_t gate;   // frames until release
  float pitch;         // MIDI note number
  float velocity;      // 0..1
  float pan;           // -1..1
  float brightness;    // filter cutoff in Hz for the filtered voices
};

struct PadChord {
  std::int64_t start;
  std::int64_t gate;
  std::array<float, 4> pitches;
  float velocity;
  float cutoff;  // Hz
};

void RenderKick(StereoBuffer& bus, std::int64_t start, float velocity);
void RenderSnare(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed);
void RenderClap(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed);
void RenderHat(StereoBuffer& bus, std::int64_t start, float velocity, bool open, float pan,
               std::uint32_t seed);
void RenderCrash(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed);
void RenderImpact(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed);

// A noise sweep that swells over `length` frames and stops dead at its end; with `tonal` a
// rising pair of detuned saws joins it.
void RenderRiser(StereoBuffer& bus, std::int64_t start, std::int64_t length, float velocity,
                 bool tonal, std::uint32_t seed);

void RenderBass(StereoBuffer& bus, const NoteEvent& note);
void RenderLead(StereoBuffer& bus, const NoteEvent& note);
void RenderPluck(StereoBuffer& bus, const NoteEvent& note);
void RenderPad(StereoBuffer& bus, const PadChord& chord, std::uint32_t seed);

}  // namespace kvmusic
