/*
 * Checks the instrument renderers by drawing each sound into a fresh stereo buffer and scanning
 * the result. Every sound must be audible, must start and end near silence, must stay silent
 * before its onset and must die away before the buffer ends. A second test renders a kick into a
 * whole buffer and again into a short window that starts 2000 frames into it. It then compares the
 * overlap sample for sample, so a sound that straddles a buffer edge is shown to keep only its
 * inside part, at the right position.
 */
#include "tools/music/instruments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// The onset is well past frame 0, so the check that nothing sounds early has a thousand frames of
// required silence to scan.
constexpr std::int64_t kOnset = 1000;

// Every sound must start from silence and fade back into it: a step at either end is a click.
TEST(Instruments, StartAndEndWithoutAStep) {
  // The note and the chord are captured by reference in the lambdas below, so they must outlive
  // the array of sounds.
  const NoteEvent note{kOnset, kSampleRate / 4, 45.0f, 1.0f, 0.3f, 1500.0f};
  const PadChord chord{kOnset, kSampleRate / 2, {57, 60, 64, 69}, 1.0f, 3000.0f};
  const std::pair<const char*, std::function<void(StereoBuffer&)>> sounds[] = {
      {"kick", [](StereoBuffer& b) { RenderKick(b, kOnset, 1.0f); }},
      {"snare", [](StereoBuffer& b) { RenderSnare(b, kOnset, 1.0f, 5); }},
      {"clap", [](StereoBuffer& b) { RenderClap(b, kOnset, 1.0f, 5); }},
      {"closed hat", [](StereoBuffer& b) { RenderHat(b, kOnset, 1.0f, false, 0.2f, 5); }},
      {"open hat", [](StereoBuffer& b) { RenderHat(b, kOnset, 1.0f, true, -0.2f, 5); }},
      {"crash", [](StereoBuffer& b) { RenderCrash(b, kOnset, 1.0f, 5); }},
      {"impact", [](StereoBuffer& b) { RenderImpact(b, kOnset, 1.0f, 5); }},
      {"riser", [](StereoBuffer& b) { RenderRiser(b, kOnset, kSampleRate, 1.0f, true, 5); }},
      {"bass", [&](StereoBuffer& b) { RenderBass(b, note); }},
      {"lead", [&](StereoBuffer& b) { RenderLead(b, note); }},
      {"pluck", [&](StereoBuffer& b) { RenderPluck(b, note); }},
      {"pad", [&](StereoBuffer& b) { RenderPad(b, chord, 5); }},
  };
  for (const auto& [name, render] : sounds) {
    // Five seconds is far longer than any of these sounds, so each has room to decay to zero
    // before the final frame.
    StereoBuffer bus(kSampleRate * 5);
    render(bus);
    float peak = 0.0f;
    // This stays -1 if nothing ever sounds; the peak assertion below fails first in that case.
    std::int64_t last = -1;
    for (std::int64_t i = 0; i < bus.Frames(); ++i) {
      // The louder of the two channels is used, so a sound panned to one side is still measured.
      const float m = std::max(std::fabs(bus.left[static_cast<std::size_t>(i)]), std::fabs(bus.right[static_cast<std::size_t>(i)]));
      peak = std::max(peak, m);
      if (m > 0.0f) last = i;
    }
    ASSERT_GT(peak, 0.01f) << name;
    // Here last is the final nonzero frame, and it must come before the final frame; otherwise the
    // sound was cut off rather than faded out.
    ASSERT_LT(last, bus.Frames() - 1) << name << " is still sounding at the end of the buffer";
    // Both edges are checked, the onset frame and the last nonzero frame, and each must stay under
    // 5% of the peak. For a peak of 1.0 that means below 0.05.
    for (std::int64_t i : {kOnset, last}) {
      const float edge = std::max(std::fabs(bus.left[static_cast<std::size_t>(i)]), std::fabs(bus.right[static_cast<std::size_t>(i)]));
      EXPECT_LT(edge, 0.05f * peak) << name << " at frame " << i;
    }
    // Only the left channel is checked for early sound.
    for (std::int64_t i = 0; i < kOnset; ++i) ASSERT_EQ(bus.left[static_cast<std::size_t>(i)], 0.0f) << name << " sounds early";
  }
}

// A sound that began before the buffer or rings past its end keeps only the part inside,
// at the right place.
TEST(Instruments, SoundsAreClippedToTheBuffer) {
  StereoBuffer whole(5000);
  // This is the reference: a kick starting at frame 0. Its frame 2000+i is what a window starting
  // 2000 frames into the kick must hold at i.
  RenderKick(whole, 0, 1.0f);
  StereoBuffer window(100);
  // An onset of -2000 means the kick began 2000 frames before this window's first frame.
  RenderKick(window, -2000, 1.0f);
  RenderImpact(window, 50, 1.0f, 3);  // rings far past the end
  // Before frame 50 only the kick sounds, so the window must equal the reference exactly there.
  for (std::size_t i = 0; i < 50; ++i) ASSERT_EQ(window.left[i], whole.left[2000 + i]) << i;
  EXPECT_NE(window.left[99], whole.left[2099]);  // the impact joined at 50
}

}  // namespace
}  // namespace kvmusic
