#include "tools/music/score.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "tools/music/form.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

struct Chord {
  float bassRoot;
  std::array<float, 4> voicing;  // pad notes, voice-led around middle C
};

// A natural minor throughout.
constexpr Chord kAm{33, {57, 60, 64, 69}};
constexpr Chord kF{29, {57, 60, 65, 69}};
constexpr Chord kC{36, {55, 60, 64, 67}};
constexpr Chord kG{31, {55, 59, 62, 67}};
constexpr Chord kEm{28, {55, 59, 64, 67}};

// One chord per bar, four-bar loops.
constexpr std::array<std::array<Chord, 4>, 6> kProgressions{{
    {kAm, kF, kC, kG},     // the main loop
    {kF, kG, kAm, kAm},    // breakdown
    {kAm, kAm, kF, kG},    // dark
    {kF, kC, kG, kAm},     // lifting
    {kAm, kEm, kF, kG},    // closing
    {kAm, kAm, kAm, kAm},  // the last chord
}};

// Lead motifs, one string of sixteenths per bar over the progression they were written for.
// A digit or letter is a degree of A minor counted from A3 ('7' = A4, 'e' = A5); '-' holds
// the previous note; '.' is a rest.
constexpr std::array<std::array<std::string_view, 4>, 3> kMotifs{{
    {"e-b-9-b-e---d-b-", "c---b-9-7---9-c-", "b-9-b-d---b-9-7-", "d-----b-a---8-a-"},
    {"7.9.b.7.e.b.9.b.", "7.9.c.7.e.c.9.c.", "9.b.d.9.e.d.b.9.", "8.a.d.8.e.d.a.8."},
    {"c-----b-9---7---", "b-----9-b---d---", "d-----e-d---b-a-", "b-----------...."},
}};

constexpr std::array<int, 7> kMinorSteps = {0, 2, 3, 5, 7, 8, 10};

int SymbolToDegree(char symbol) { return symbol <= '9' ? symbol - '0' : symbol - 'a' + 10; }

float DegreeToPitch(int degree) {
  // Degrees below A3 wrap into the octave under it (the harmony can reach down there).
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  const int step = degree - 7 * octave;
  return static_cast<float>(57 + 12 * octave + kMinorSteps[static_cast<std::size_t>(step)]);
}

// The arpeggio walks up and down the chord and its upper octave.
constexpr std::array<int, 16> kArpOrder = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, 5, 4, 2, 1, 2};
constexpr std::array<float, 4> kSixteenthAccent = {0.9f, 0.45f, 0.7f, 0.5f};

float ArpPitch(const Chord& chord, int index) {
  const int i = kArpOrder[static_cast<std::size_t>(index)];
  return i < 4 ? chord.voicing[static_cast<std::size_t>(i)] + 12.0f
               : chord.voicing[static_cast<std::size_t>(i - 3)] + 24.0f;
}

float Lerp(float a, float b, double x) { return static_cast<float>(a + (b - a) * x); }

class Composer {
 public:
  explicit Composer(Score& score) : score_(score) {}

  void ComposePart(const Part& part) {
    start_ = UnitsToFrames(part.startUnit);
    end_ = UnitsToFrames(part.endUnit);
    soundEnd_ = part.riserAtEnd ? UnitsToFrames(part.endUnit - kGapUnits) : end_;
    fillStart_ = part.riserAtEnd ? UnitsToFrames(part.endUnit - kGapUnits - kRiserUnits) : end_;
    part_ = &part;

    if (part.hitAtStart) score_.impacts.push_back({start_, 1.0f, 0.0f});
    if (part.hitAtStart || part.crashAtStart) score_.crashes.push_back({start_, 0.9f, 0.0f});

    const std::int64_t bars = (end_ - start_ + kFramesPerBar - 1) / kFramesPerBar;
    for (std::int64_t bar = 0; bar < bars; ++bar) ComposeBar(static_cast<int>(bar));

    if (part.riserAtEnd) {
      score_.risers.push_back({fillStart_, soundEnd_ - fillStart_, 1.0f, true});
      if (part.snare) ComposeSnareRoll();
    }
  }

 private:
  float Level(std::int64_t frame) const {
    const double x = static_cast<double>(frame - start_) / static_cast<double>(end_ - start_);
    return Lerp(part_->level, part_->levelEnd, x);
  }

  // Notes may not sound into the silence before a drop.
  std::int64_t ClampGate(std::int64_t frame, std::int64_t gate) const {
    return std::max<std::int64_t>(1, std::min(gate, soundEnd_ - frame));
  }

  void ComposeBar(int bar) {
    const Part& p = *part_;
    const std::int64_t barStart = start_ + bar * kFramesPerBar;
    if (barStart >= soundEnd_) return;  // a short last bar that falls wholly in the silence
    const int loopBar = (bar + p.barOffset) % 4;
    const Chord& chord = kProgressions[static_cast<std::size_t>(p.progression)][static_cast<std::size_t>(loopBar)];
    const double progress = static_cast<double>(barStart - start_) / static_cast<double>(end_ - start_);
    const float padCutoff = Lerp(p.padCutoffStart, p.padCutoffEnd, progress);

    if (p.pad && (!p.holdWhole || bar == 0)) {
      const std::int64_t gate = p.holdWhole ? (end_ - start_) * 2 / 3 : kFramesPerBar;
      score_.pads.push_back({barStart, ClampGate(barStart, gate), chord.voicing, Level(barStart), padCutoff});
    }
    if (p.bass == BassLine::Held && (!p.holdWhole || bar == 0)) {
      const std::int64_t gate = p.holdWhole ? (end_ - start_) / 2 : kFramesPerBar - StepToFrames(1);
      score_.bass.push_back({barStart, ClampGate(barStart, gate), chord.bassRoot, 0.8f * Level(barStart), 0.0f, 300.0f});
    }

    for (int step = 0; step < kStepsPerBar; ++step) {
      const std::int64_t frame = barStart + StepToFrames(step);
      if (frame >= soundEnd_) break;
      ComposeStep(chord, bar, step, frame, padCutoff);
    }

    if (p.lead >= 0) ComposeLeadBar(loopBar, barStart);
  }

  void ComposeStep(const Chord& chord, int bar, int step, std::int64_t frame, float padCutoff) {
    const Part& p = *part_;
    const int beat = step / kStepsPerBeat;
    const int sub = step % kStepsPerBeat;
    const float level = Level(frame);
    const bool beforeFill = frame < fillStart_;
    const std::int64_t stepFrames = StepToFrames(1);
    const auto seed = static_cast<std::uint32_t>(frame);

    if (bar >= p.kickFromBar && sub == 0) score_.kicks.push_back({frame, level, 0.0f});
    if (p.snare && beforeFill && sub == 0 && (beat == 1 || beat == 3)) {
      score_.snares.push_back({frame, 0.9f * level, 0.0f});
      score_.claps.push_back({frame, 0.8f * level, 0.0f});
    }
    // Phrasing: four bars end on a snare run across the last beat, eight bars open on a crash.
    if (p.snare && beforeFill && bar % 4 == 3 && beat == 3 && sub != 0) {
      score_.snares.push_back({frame, (0.35f + 0.15f * static_cast<float>(sub)) * level, 0.0f});
    }
    if (p.snare && bar > 0 && bar % 8 == 0 && step == 0) score_.crashes.push_back({frame, 0.6f * level, 0.0f});
    if (beforeFill) {
      const bool openHere = p.openHats && sub == 2 && beat == 3;
      if (openHere) {
        score_.openHats.push_back({frame, 0.8f * level, -0.3f});
      } else if (p.hats == Hats::Offbeat && sub == 2) {
        score_.closedHats.push_back({frame, 0.9f * level, 0.25f});
      } else if (p.hats == Hats::Sixteenths) {
        const float pan = (seed >> 7) % 2 ? 0.3f : 0.15f;
        score_.closedHats.push_back({frame, kSixteenthAccent[static_cast<std::size_t>(sub)] * level, pan});
      }
    }

    switch (p.bass) {
      case BassLine::Offbeat:
        if (sub == 2) score_.bass.push_back({frame, ClampGate(frame, stepFrames * 3 / 2), chord.bassRoot, level, 0.0f, 900.0f});
        break;
      case BassLine::Rolling:
        if (sub != 0) {
          // The last two sixteenths of the bar jump up an octave to push into the next bar.
          const float pitch = chord.bassRoot + (step >= 14 ? 12.0f : 0.0f);
          score_.bass.push_back({frame, ClampGate(frame, stepFrames * 4 / 5), pitch,
                                 (sub == 2 ? 1.0f : 0.8f) * level, 0.0f, 1000.0f});
        }
        break;
      case BassLine::Held:
      case BassLine::None:
        break;
    }

    if (p.arp) {
      const float pan = step % 2 ? 0.45f : -0.45f;
      score_.arp.push_back({frame, ClampGate(frame, stepFrames / 2), ArpPitch(chord, step),
                            kSixteenthAccent[static_cast<std::size_t>(sub)] * level, pan, padCutoff * 0.9f});
    }
  }

  void ComposeLeadBar(int loopBar, std::int64_t barStart) {
    const std::string_view line = kMotifs[static_cast<std::size_t>(part_->lead)][static_cast<std::size_t>(loopBar)];
    for (int step = 0; step < kStepsPerBar; ++step) {
      const char symbol = line[static_cast<std::size_t>(step)];
      if (symbol == '-' || symbol == '.') continue;
      int held = 1;
      while (step + held < kStepsPerBar && line[static_cast<std::size_t>(step + held)] == '-') ++held;
      const std::int64_t frame = barStart + StepToFrames(step);
      if (frame >= soundEnd_) break;
      const std::int64_t gate = ClampGate(frame, StepToFrames(held) - StepToFrames(1) / 4);
      const int degree = SymbolToDegree(symbol);
      score_.lead.push_back({frame, gate, DegreeToPitch(degree), 0.8f * Level(frame), 0.0f, 1400.0f});
      // The harmony sits a diatonic third lower, a little softer and darker.
      if (part_->leadHarmony) {
        score_.lead.push_back({frame, gate, DegreeToPitch(degree - 2), 0.55f * Level(frame), 0.0f, 1000.0f});
      }
    }
  }

  // Sixteenths, then thirty-seconds, growing louder into the drop.
  void ComposeSnareRoll() {
    const std::int64_t length = soundEnd_ - fillStart_;
    std::int64_t frame = fillStart_;
    while (frame < soundEnd_) {
      const double x = static_cast<double>(frame - fillStart_) / static_cast<double>(length);
      const float velocity = Lerp(0.25f, 0.95f, x) * Level(frame);
      score_.snares.push_back({frame, velocity, 0.0f});
      frame += x < 0.5 ? StepToFrames(1) : StepToFrames(1) / 2;
    }
  }

  Score& score_;
  const Part* part_ = nullptr;
  std::int64_t start_ = 0, end_ = 0, soundEnd_ = 0, fillStart_ = 0;
};

}  // namespace

Score ComposeScore() {
  Score score;
  Composer composer(score);
  for (const Part& part : SongParts()) composer.ComposePart(part);
  // The banners slide in at 341-381: a soft noise swell under them. The captions (41, 1101)
  // and the closing cards (3151) get a shorter breath of air leading into them.
  score.risers.push_back({UnitsToFrames(341), UnitsToFrames(40), 0.5f, false});
  for (int unit : {41, 1101, 3151}) {
    score.risers.push_back({UnitsToFrames(unit - 20), UnitsToFrames(20), 0.3f, false});
  }
  return score;
}

}  // namespace kvmusic
