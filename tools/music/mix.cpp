/*
 * Sums every instrument group of a score into one stereo master with send effects. RenderMix
 * builds a kick-ducking gain curve, then passes each group's render callback to a Mixer. The Mixer
 * draws the group into a scratch bus, scales it by the curve when one is given, and adds it to the
 * master, the reverb send and the delay send. Finish runs the delay, feeds the echoes to the
 * master and the reverb send, then applies the reverb. All Group calls must come before Finish,
 * and Finish moves the master out.
 */
#include "tools/music/mix.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/music/effects.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Per-group gains: dry goes to the master, reverb and delay to the two send buses, and a zero
// leaves that bus untouched.
struct GroupLevels {
  float dry;
  float reverb;
  float delay;
};

// How far the sustained parts dip under each kick: the pump of the groove.
std::vector<float> KickDucking(const std::vector<DrumHit>& kicks, std::int64_t frames, float depth) {
  // Starts at unity so frames no kick reaches pass unchanged; it has one entry per frame, the same
  // count as the Mixer's buses.
  std::vector<float> gain(static_cast<std::size_t>(frames), 1.0f);
  // The dip ramps in over 4 ms instead of stepping, and each kick shapes the 300 ms of frames
  // after its start.
  const std::int64_t attack = kSampleRate * 4 / 1000;
  const std::int64_t length = kSampleRate * 3 / 10;
  for (const DrumHit& kick : kicks) {
    for (std::int64_t i = 0; i < length; ++i) {
      const std::int64_t frame = kick.frame + i;
      // Kicks near either end of the song are clipped to the buffer.
      if (frame < 0 || frame >= frames) continue;
      const double t = static_cast<double>(i) / kSampleRate;
      // Linear rise over the attack times an exponential fall with a 90 ms time constant. At i =
      // attack, t is about 4 ms and shape is about exp(-0.044) ≈ 0.96, so with depth 0.6 and
      // velocity 1 the gain drops to about 0.43.
      const double shape = std::min(1.0, static_cast<double>(i) / attack) * std::exp(-t / 0.09);
      const float g = static_cast<float>(1.0 - depth * kick.velocity * shape);
      auto& slot = gain[static_cast<std::size_t>(frame)];
      // Overlapping kicks keep the deeper dip rather than multiplying, so close kicks never pull
      // the gain below the stronger curve.
      slot = std::min(slot, g);
    }
  }
  return gain;
}

class Mixer {
 public:
  explicit Mixer(std::int64_t frames)
      : master_(frames), reverbSend_(frames), delaySend_(frames), group_(frames) {}

  // Renders one group into the scratch bus and routes it; `ducking`, when given, is the
  // gain curve the group follows under the kick.
  void Group(const GroupLevels& levels, const std::function<void(StereoBuffer&)>& render,
             const std::vector<float>* ducking = nullptr) {
    // The scratch bus is reused for every group, so it is cleared first; otherwise the previous
    // group would be routed again.
    group_.Clear();
    render(group_);
    for (std::size_t k = 0; k < group_.left.size(); ++k) {
      // The ducking curve needs at least as many entries as the buses; KickDucking sizes it to the
      // same frame count.
      const float duck = ducking ? (*ducking)[k] : 1.0f;
      const float l = group_.left[k] * duck;
      const float r = group_.right[k] * duck;
      master_.left[k] += l * levels.dry;
      master_.right[k] += r * levels.dry;
      reverbSend_.left[k] += l * levels.reverb;
      reverbSend_.right[k] += r * levels.reverb;
      delaySend_.left[k] += l * levels.delay;
      delaySend_.right[k] += r * levels.delay;
    }
  }

  StereoBuffer Finish() {
    // Echoes go into the room too, so the repeats sit in the same space.
    StereoBuffer echoes(master_.Frames());
    const DelaySettings delay{StepToFrames(3), 0.42f, 3800.0f, 1.0f};
    ApplyPingPongDelay(delaySend_, echoes, delay);
    for (std::size_t k = 0; k < echoes.left.size(); ++k) {
      master_.left[k] += echoes.left[k];
      master_.right[k] += echoes.right[k];
      // Echoes reach the reverb send at 30 percent, on top of what every group has already sent
      // there.
      reverbSend_.left[k] += 0.3f * echoes.left[k];
      reverbSend_.right[k] += 0.3f * echoes.right[k];
    }
    // Runs after the echo loop, so the send it reads already holds the echoes.
    ApplyReverb(reverbSend_, master_, {0.86f, 0.45f, 0.025f, 2.6f});
    // Moving out leaves the master empty, so the Mixer is spent after this.
    return std::move(master_);
  }

 private:
  // group_ holds one group at a time; the other three accumulate across all Group calls.
  StereoBuffer master_, reverbSend_, delaySend_, group_;
};

}  // namespace

StereoBuffer RenderMix(const Score& score, std::int64_t frames) {
  Mixer mixer(frames);
  // One curve serves bass, pads and arp; the drums, effects and lead are not ducked.
  const std::vector<float> duck = KickDucking(score.kicks, frames, 0.6f);

  // The kick goes fully dry, with no sends.
  mixer.Group({1.0f, 0.0f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& hit : score.kicks) RenderKick(bus, hit.frame, hit.velocity);
  });
  mixer.Group({0.5f, 0.22f, 0.0f}, [&](StereoBuffer& bus) {
    // Noise seeds come from each hit's frame with a different constant per instrument. The same
    // score therefore always renders the same sound, and a snare and a clap on one frame get
    // different seeds.
    for (const auto& hit : score.snares) RenderSnare(bus, hit.frame, hit.velocity, static_cast<std::uint32_t>(hit.frame) | 1u);
    for (const auto& hit : score.claps) RenderClap(bus, hit.frame, hit.velocity * 0.8f, static_cast<std::uint32_t>(hit.frame) ^ 0xC1A9u);
  });
  mixer.Group({0.24f, 0.05f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& hit : score.closedHats) RenderHat(bus, hit.frame, hit.velocity, false, hit.pan, static_cast<std::uint32_t>(hit.frame) | 1u);
    for (const auto& hit : score.openHats) RenderHat(bus, hit.frame, hit.velocity, true, hit.pan, static_cast<std::uint32_t>(hit.frame) | 3u);
  });
  mixer.Group({0.18f, 0.2f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& hit : score.crashes) RenderCrash(bus, hit.frame, hit.velocity, static_cast<std::uint32_t>(hit.frame) | 5u);
  });
  mixer.Group({0.85f, 0.35f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& hit : score.impacts) RenderImpact(bus, hit.frame, hit.velocity, static_cast<std::uint32_t>(hit.frame) | 7u);
  });
  mixer.Group({0.45f, 0.25f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& sweep : score.risers) RenderRiser(bus, sweep.start, sweep.length, sweep.velocity, sweep.tonal, static_cast<std::uint32_t>(sweep.start) | 9u);
  });
  mixer.Group({1.0f, 0.0f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& note : score.bass) RenderBass(bus, note);
  }, &duck);
  mixer.Group({0.55f, 0.3f, 0.0f}, [&](StereoBuffer& bus) {
    for (const auto& chord : score.pads) RenderPad(bus, chord, static_cast<std::uint32_t>(chord.start) | 11u);
  }, &duck);
  // Arp and lead are the only groups that feed the delay send.
  mixer.Group({0.25f, 0.22f, 0.3f}, [&](StereoBuffer& bus) {
    for (const auto& note : score.arp) RenderPluck(bus, note);
  }, &duck);
  mixer.Group({0.26f, 0.25f, 0.28f}, [&](StereoBuffer& bus) {
    for (const auto& note : score.lead) RenderLead(bus, note);
  });
  return mixer.Finish();
}

}  // namespace kvmusic
