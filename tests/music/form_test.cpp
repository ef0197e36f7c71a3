/*
 * Checks the song's clock and form against fixed numbers. LocateFrame must give the expected part,
 * bar, beat and fraction for chosen frames. The parts must cover the song end to end. The composed
 * score must put hits, risers, thirds and silences where the show's cuts and fades need them. Each
 * score test calls ComposeScore afresh.
 */
#include "tools/music/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/music/score.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

TEST(Timing, ClockUnitsAndTempo) {
  EXPECT_EQ(kFramesPerUnit, 2500);
  // 60 units × 2500 = 150000 frames, so a bar is 75000 frames and a beat 18750, which is 7.5
  // units.
  EXPECT_EQ(UnitsToFrames(60), 2 * kFramesPerBar);  // 60 SongPos units are two bars
  // 44100 × 60 / 18750 = 141.12 beats per minute.
  EXPECT_NEAR(kBeatsPerMinute, 141.12, 1e-9);
  // SongPos truncates: the last frame before a unit still reads the unit before.
  for (std::int64_t unit : {1, 516, 3342}) {
    EXPECT_EQ(FramesToSongPos(UnitsToFrames(unit)), unit);
    // Example: UnitsToFrames(516) - 1 = 1289999, and 1289999 / 2500 truncates to 515.
    EXPECT_EQ(FramesToSongPos(UnitsToFrames(unit) - 1), unit - 1);
  }
  EXPECT_EQ(StepToFrames(16), kFramesPerBar);
  // 75000 / 16 = 4687.5; the step is truncated to 4687.
  EXPECT_EQ(StepToFrames(1), 4687);
}

TEST(Timing, SongPosToBarAndBeat) {
  struct Case {
    std::int64_t frame;
    const char* part;
    int bar, beat;
    double fraction;
  };
  // Bars count from each part's start. For unit 515, a part start at 420 gives 95 units: 3 bars
  // (90 units) plus 5 units, which is 5/7.5 of beat 0. Likewise 545 is 29 units into tunnel 1: 3
  // beats (22.5 units) plus 6.5.
  const Case cases[] = {
      {0, "opening spheres", 0, 0, 0.0},
      {UnitsToFrames(7), "opening spheres", 0, 0, 17500.0 / 18750.0},
      {UnitsToFrames(15), "opening spheres", 0, 2, 0.0},
      {UnitsToFrames(30), "opening spheres", 1, 0, 0.0},
      {UnitsToFrames(515), "banners, light snaps", 3, 0, 5.0 / 7.5},  // inside the short last bar
      {UnitsToFrames(516), "tunnel 1", 0, 0, 0.0},             // every cut is a downbeat
      {UnitsToFrames(516) - 1, "banners, light snaps", 3, 0, 14999.0 / 18750.0},
      {UnitsToFrames(545), "tunnel 1", 0, 3, 6.5 / 7.5},
      {UnitsToFrames(1035) + kFramesPerBar + 3 * kFramesPerBeat, "ring column", 1, 3, 0.0},
      {UnitsToFrames(3342), "last chord", 1, 0, 2.0 / 7.5},
      {SongFrames() + 10, "last chord", 6, 1, 6260.0 / 18750.0},  // past the end: still the last part
  };
  for (const Case& c : cases) {
    const GridPosition pos = LocateFrame(c.frame);
    EXPECT_EQ(std::string(SongParts()[static_cast<std::size_t>(pos.part)].name), c.part) << c.frame;
    EXPECT_EQ(pos.bar, c.bar) << c.frame;
    EXPECT_EQ(pos.beat, c.beat) << c.frame;
    EXPECT_NEAR(pos.beatFraction, c.fraction, 1e-9) << c.frame;
  }
}

TEST(Form, PartsTileTheSongAndItEndsAfterTheShow) {
  const auto parts = SongParts();
  EXPECT_EQ(parts.front().startUnit, 0);
  // Each part starts exactly where the one before ends, so the parts neither gap nor overlap.
  for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].startUnit, parts[i - 1].endUnit) << i;
  EXPECT_EQ(parts.back().endUnit, kSongEndUnit);
  EXPECT_GE(FramesToSeconds(SongFrames()), 195.0);
  // The song must still sound after the show's last unit.
  EXPECT_GT(FramesToSongPos(SongFrames()), kShowEndUnit);
}

bool HasAt(const std::vector<DrumHit>& hits, std::int64_t frame) {
  return std::any_of(hits.begin(), hits.end(), [&](const DrumHit& h) { return h.frame == frame; });
}

// The cuts of the show and where their fade to white starts.
TEST(Form, EveryCutOpensOnAHitAfterARiser) {
  const Score score = ComposeScore();
  const int cuts[] = {516, 580, 640, 700, 760, 850, 1035, 1300, 1600, 1750, 1900, 2250, 2400, 2600, 2800};
  for (int cut : cuts) {
    EXPECT_TRUE(HasAt(score.impacts, UnitsToFrames(cut))) << cut;
    // Every cut needs an impact; every cut except 1035 also needs a kick.
    EXPECT_TRUE(HasAt(score.kicks, UnitsToFrames(cut)) || cut == 1035) << cut;  // the ring column starts without
  }
  // The light of the banners scene snaps on at 420.
  EXPECT_TRUE(HasAt(score.impacts, UnitsToFrames(420)));

  const int fades[] = {560, 620, 680, 740, 830, 1015, 1280, 1580, 1730, 1880, 2230, 2380, 2580, 2780};
  for (int fade : fades) {
    const auto riser = std::find_if(score.risers.begin(), score.risers.end(),
                                    [&](const Sweep& s) { return s.start == UnitsToFrames(fade); });
    ASSERT_NE(riser, score.risers.end()) << fade;
    // Each riser ends kRiserUnits after its fade starts.
    EXPECT_EQ(riser->start + riser->length, UnitsToFrames(fade + kRiserUnits)) << fade;  // peaks as the white is full
  }
}

// Where a part doubles its lead, every melody note has a partner a minor or major third below.
TEST(Form, LeadHarmonyIsAThirdBelow) {
  const Score score = ComposeScore();
  int pairs = 0;
  for (std::size_t i = 0; i + 1 < score.lead.size(); ++i) {
    const NoteEvent& a = score.lead[i];
    const NoteEvent& b = score.lead[i + 1];
    // A harmony pair is two neighbouring lead notes with the same start, the upper one listed
    // first. Intervals of 3 or 4 semitones are minor and major thirds.
    if (a.start != b.start) continue;
    const float interval = a.pitch - b.pitch;
    EXPECT_TRUE(interval == 3.0f || interval == 4.0f) << "at frame " << a.start << ": " << interval;
    EXPECT_EQ(a.gate, b.gate);
    ++pairs;
  }
  // Guards against passing with no harmonies in the score at all.
  EXPECT_GT(pairs, 0);
}

TEST(Form, NothingSoundsInTheGapBeforeADrop) {
  const Score score = ComposeScore();
  for (const Part& part : SongParts()) {
    if (!part.riserAtEnd) continue;
    // The gap is the last kGapUnits of each part that ends in a riser.
    const std::int64_t gapStart = UnitsToFrames(part.endUnit - kGapUnits);
    const std::int64_t end = UnitsToFrames(part.endUnit);
    auto inGap = [&](std::int64_t frame) { return frame >= gapStart && frame < end; };
    for (const auto* hits : {&score.kicks, &score.snares, &score.claps, &score.closedHats, &score.openHats}) {
      for (const DrumHit& h : *hits) EXPECT_FALSE(inGap(h.frame)) << part.name;
    }
    for (const auto* notes : {&score.bass, &score.lead, &score.arp}) {
      for (const NoteEvent& n : *notes) {
        // Any note that starts before the cut, in this part or an earlier one, must be released by
        // the start of the gap.
        if (n.start < end) {
          EXPECT_LE(n.start + n.gate, gapStart) << part.name;
        }
      }
    }
    for (const PadChord& c : score.pads) {
      if (c.start < end) {
        EXPECT_LE(c.start + c.gate, gapStart) << part.name;
      }
    }
  }
}

}  // namespace
}  // namespace kvmusic
