/*
 * Synthesizes drum hits, effects and notes sample by sample and adds each into a StereoBuffer
 * through bus.Add from a start frame, so overlapping sounds simply mix. Drums and effects run for
 * a fixed length and end with TailFade; the riser takes its length from the caller. Bass, lead,
 * pluck and pad run until their Adsr reports Done, calling Release when the loop index reaches the
 * gate. Swept filters and oscillators are retuned every kControlInterval samples starting at
 * sample 0, so they are set before their first Process.
 */
#include "tools/music/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/music/envelope.h"
#include "tools/music/filter.h"
#include "tools/music/noise.h"
#include "tools/music/oscillator.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

constexpr double kRate = kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Modulated filters recompute their coefficients this often (a tan() per sample is wasteful).
constexpr int kControlInterval = 16;

std::int64_t Seconds(double s) { return static_cast<std::int64_t>(s * kRate); }

// Decaying sounds are cut after a fixed length; this short fade makes the cut inaudible.
float TailFade(std::int64_t i, std::int64_t length) {
  // Over the last Seconds(0.01) samples the gain falls linearly: left = fade gives 1, half of fade
  // gives 0.5, and the final sample (left = 1) gets 1/fade, not 0.
  const std::int64_t fade = Seconds(0.01);
  const std::int64_t left = length - i;
  return left >= fade ? 1.0f : static_cast<float>(left) / static_cast<float>(fade);
}

float Decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }

// Gentle saturation for the drums: rounds the transient instead of letting it spike the bus.
float Soft(float x) { return std::tanh(x); }

}  // namespace

void RenderKick(StereoBuffer& bus, std::int64_t start, float velocity) {
  const std::int64_t length = Seconds(0.45);
  double phase = 0.0;
  Noise click(0x4B1C4u);
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    // The pitch starts at 47 + 160 + 40 = 247 Hz and falls toward 47 Hz; the 4 ms term drops out
    // almost at once and the 30 ms term shapes the rest of the sweep.
    const double hz = 47.0 + 160.0 * std::exp(-t / 0.03) + 40.0 * std::exp(-t / 0.004);
    // Phase is accumulated in cycles rather than computed as hz * t, so the changing frequency
    // never makes the waveform jump.
    phase += hz / kRate;
    const float body = static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.24);
    const float attack = std::min(1.0f, static_cast<float>(t / 0.0008));
    const float transient = click.Next() * Decay(t, 0.0015) * 0.35f;
    // Velocity and the tail fade are applied after tanh, so every velocity gets the same
    // saturation and only the level changes.
    const float s = Soft((body + transient) * attack) * velocity * TailFade(i, length);
    bus.Add(start + i, s, s);
  }
}

void RenderSnare(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed) {
  const std::int64_t length = Seconds(0.32);
  Noise noise(seed);
  StateVariableFilter tone;
  tone.Set(2800.0f, 0.6f, kRate);
  double phase = 0.0;
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    // The body's pitch drops from 245 Hz to 185 Hz within a few tens of milliseconds.
    phase += (185.0 + 60.0 * std::exp(-t / 0.01)) / kRate;
    const float body = static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.045);
    const auto n = tone.Process(noise.Next());
    // The band and high outputs of the 2800 Hz filter make up the noise rattle, which outlasts the
    // body (a 100 ms against a 45 ms time constant).
    const float rattle = (n.band * 1.4f + n.high * 0.5f) * Decay(t, 0.1);
    const float attack = std::min(1.0f, static_cast<float>(t / 0.0005));
    const float s = Soft(1.3f * (0.55f * body + 0.8f * rattle) * attack) * velocity * TailFade(i, length);
    bus.Add(start + i, s, s);
  }
}

void RenderClap(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed) {
  const std::int64_t length = Seconds(0.35);
  // The right seed is derived from the left one so the two sides get different noise; RenderCrash,
  // RenderImpact and RenderRiser do the same with an XOR.
  Noise noiseL(seed), noiseR(seed * 747796405u + 1u);
  StateVariableFilter bandL, bandR;
  bandL.Set(1350.0f, 1.4f, kRate);
  bandR.Set(1450.0f, 1.4f, kRate);
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    // Three quick slaps, then the ringing tail of the room.
    float env = 0.0f;
    // Each slap restarts the envelope at 1: at t = 0.009 s the second burst gives 1 while the
    // first has fallen to about 0.1.
    for (double burst : {0.0, 0.009, 0.018}) {
      if (t >= burst) env = std::max(env, Decay(t - burst, 0.004));
    }
    // From 27 ms on, a slower tail that starts at 0.75 takes over once the slaps have faded.
    if (t >= 0.027) env = std::max(env, 0.75f * Decay(t - 0.027, 0.11));
    const float attack = std::min(1.0f, static_cast<float>(t / 0.0004));
    const float g = 2.2f * env * attack * velocity * TailFade(i, length);
    bus.Add(start + i, bandL.Process(noiseL.Next()).band * g, bandR.Process(noiseR.Next()).band * g);
  }
}

void RenderHat(StereoBuffer& bus, std::int64_t start, float velocity, bool open, float pan,
               std::uint32_t seed) {
  // Open hats ring for 0.5 s with a 140 ms decay; closed ones stop after 90 ms.
  const std::int64_t length = Seconds(open ? 0.5 : 0.09);
  const double tau = open ? 0.14 : 0.017;
  Noise noise(seed);
  StateVariableFilter high;
  high.Set(7800.0f, 0.9f, kRate);
  // A few inharmonic squares under the noise give the metal its ring.
  Oscillator metal[3];
  const double ratios[3] = {1.0, 1.4471, 1.6170};
  // The squares sit at 2160, about 3126 and about 3493 Hz.
  for (int k = 0; k < 3; ++k) metal[k].SetFrequency(540.0 * ratios[k] * 4.0, kRate);
  const PanGains gains = Pan(pan);
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    float source = noise.Next() * 0.8f;
    for (auto& osc : metal) source += 0.15f * osc.Next(Wave::Square);
    const float attack = std::min(1.0f, static_cast<float>(t / 0.0004));
    const float s = high.Process(source).high * Decay(t, tau) * attack * velocity * TailFade(i, length);
    bus.Add(start + i, s * gains.left, s * gains.right);
  }
}

void RenderCrash(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed) {
  const std::int64_t length = Seconds(3.0);
  Noise noiseL(seed), noiseR(seed ^ 0x5A5A1234u);
  StateVariableFilter highL, highR;
  highL.Set(4200.0f, 0.7f, kRate);
  highR.Set(4600.0f, 0.7f, kRate);
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    const float attack = std::min(1.0f, static_cast<float>(t / 0.002));
    // Two decays are summed: 60% falls away within a few hundred milliseconds, and 40% rings with
    // a one-second time constant across the three-second length.
    const float env = attack * (0.6f * Decay(t, 0.08) + 0.4f * Decay(t, 1.0)) * velocity * TailFade(i, length);
    bus.Add(start + i, highL.Process(noiseL.Next()).high * env, highR.Process(noiseR.Next()).high * env);
  }
}

void RenderImpact(StereoBuffer& bus, std::int64_t start, float velocity, std::uint32_t seed) {
  const std::int64_t length = Seconds(2.2);
  Noise noiseL(seed), noiseR(seed ^ 0x13579BDFu);
  StateVariableFilter lowL, lowR;
  double phase = 0.0;
  for (std::int64_t i = 0; i < length; ++i) {
    const double t = i / kRate;
    if (i % kControlInterval == 0) {
      // The noise lowpass sweeps from 7150 Hz down toward 150 Hz with a 120 ms time constant; the
      // right side runs 10% higher.
      const float cutoff = static_cast<float>(150.0 + 7000.0 * std::exp(-t / 0.12));
      lowL.Set(cutoff, 0.8f, kRate);
      lowR.Set(cutoff * 1.1f, 0.8f, kRate);
    }
    phase += (33.0 + 45.0 * std::exp(-t / 0.15)) / kRate;
    const float attack = std::min(1.0f, static_cast<float>(t / 0.001));
    const float boom = static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.55) * attack;
    const float burst = Decay(t, 0.35) * attack;
    const float fade = velocity * TailFade(i, length);
    const float l = Soft(1.2f * (0.8f * boom + 0.9f * lowL.Process(noiseL.Next()).low * burst)) * fade;
    const float r = Soft(1.2f * (0.8f * boom + 0.9f * lowR.Process(noiseR.Next()).low * burst)) * fade;
    bus.Add(start + i, l, r);
  }
}

void RenderRiser(StereoBuffer& bus, std::int64_t start, std::int64_t length, float velocity,
                 bool tonal, std::uint32_t seed) {
  if (length <= 0) return;
  Noise noiseL(seed), noiseR(seed ^ 0x2468ACE1u);
  StateVariableFilter bandL, bandR;
  Oscillator sawA, sawB;
  for (std::int64_t i = 0; i < length; ++i) {
    // x runs from 0 up to just under 1 across the riser and drives every sweep.
    const double x = static_cast<double>(i) / static_cast<double>(length);
    if (i % kControlInterval == 0) {
      // The cutoff sweeps exponentially: 250 Hz at x = 0, about 1580 Hz at x = 0.5 and nearly 10
      // kHz at the end.
      const float cutoff = static_cast<float>(250.0 * std::pow(40.0, x));
      bandL.Set(cutoff, 1.8f, kRate);
      bandR.Set(cutoff * 1.07f, 1.8f, kRate);
      // The saw pair climbs from MIDI note 45 toward 71, slowly at first because of the 1.4 power;
      // the two saws sit 0.24 semitone apart.
      const double note = 45.0 + 26.0 * std::pow(x, 1.4);
      sawA.SetFrequency(MidiToHz(note - 0.12), kRate);
      sawB.SetFrequency(MidiToHz(note + 0.12), kRate);
    }
    const float swell = static_cast<float>(x * x);
    // Stop dead, but over a few milliseconds: the silence after a riser must not start with a click.
    const float edge = std::min(1.0f, static_cast<float>(length - i) / static_cast<float>(Seconds(0.004)));
    const float g = swell * edge * velocity;
    float l = bandL.Process(noiseL.Next()).band * 1.6f;
    float r = bandR.Process(noiseR.Next()).band * 1.6f;
    if (tonal) {
      const float a = sawA.Next(Wave::Saw) * 0.22f;
      const float b = sawB.Next(Wave::Saw) * 0.22f;
      // Each saw leans 80/20 to one side, so the detuned pair spreads across the stereo field.
      l += 0.8f * a + 0.2f * b;
      r += 0.2f * a + 0.8f * b;
    }
    bus.Add(start + i, l * g, r * g);
  }
}

void RenderBass(StereoBuffer& bus, const NoteEvent& note) {
  Adsr env({0.003f, 0.12f, 0.7f, 0.03f}, kRate);
  // A gate below 1 is raised to 1. A gate of 0 would release before any attack sample, and a
  // negative gate would never equal i, so Release would never run and the loop would not end.
  const std::int64_t gate = std::max<std::int64_t>(note.gate, 1);
  Oscillator saw, sub;
  const double hz = MidiToHz(note.pitch);
  saw.SetFrequency(hz, kRate);
  sub.SetFrequency(hz, kRate);
  StateVariableFilter low;
  const PanGains gains = Pan(note.pan);
  // The loop runs until the envelope is Done, so a note lasts its gate plus the 30 ms release and
  // may write past the gate into later frames.
  for (std::int64_t i = 0; !env.Done(); ++i) {
    if (i == gate) env.Release();
    if (i % kControlInterval == 0) {
      const double t = i / kRate;
      // The cutoff starts at 160 Hz plus note.brightness and falls back to 160 Hz with a 70 ms
      // time constant.
      low.Set(static_cast<float>(160.0 + note.brightness * std::exp(-t / 0.07)), 1.1f, kRate);
    }
    const float raw = 0.45f * saw.Next(Wave::Saw) + 1.0f * sub.Next(Wave::Sine);
    const float s = low.Process(raw).low * env.Next() * note.velocity;
    bus.Add(note.start + i, s * gains.left, s * gains.right);
  }
}

void RenderLead(StereoBuffer& bus, const NoteEvent& note) {
  Adsr env({0.006f, 0.25f, 0.7f, 0.12f}, kRate);
  Adsr filterEnv({0.002f, 0.18f, 0.25f, 0.12f}, kRate);
  const std::int64_t gate = std::max<std::int64_t>(note.gate, 1);
  Oscillator a, b, low;
  b.SetPhase(0.37);
  StateVariableFilter filter;
  for (std::int64_t i = 0; !env.Done(); ++i) {
    if (i == gate) {
      env.Release();
      filterEnv.Release();
    }
    // Advanced every sample even though it is read only on control ticks, so its timing stays in
    // samples like the amplitude envelope's.
    const float f = filterEnv.Next();
    if (i % kControlInterval == 0) {
      const double t = i / kRate;
      // Vibrato grows in after a quarter second so short notes stay straight.
      const double depth = 0.12 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0);
      const double pitch = note.pitch + depth * std::sin(kTwoPi * 5.5 * t);
      a.SetFrequency(MidiToHz(pitch - 0.09), kRate);
      b.SetFrequency(MidiToHz(pitch + 0.09), kRate);
      low.SetFrequency(MidiToHz(pitch - 12.0), kRate);
      // The cutoff is note.brightness plus up to 3000 Hz from the filter envelope, which settles
      // at a quarter of that (sustain 0.25).
      filter.Set(note.brightness + 3000.0f * f, 1.2f, kRate);
    }
    const float sa = a.Next(Wave::Saw);
    const float sb = b.Next(Wave::Saw);
    const float sq = low.Next(Wave::Square) * 0.35f;
    const float level = env.Next() * note.velocity * 0.5f;
    // The two detuned saws lean to opposite sides for width; the filter is shared.
    const float mid = filter.Process(0.5f * (sa + sb) + sq).low;
    const float side = 0.25f * (sa - sb);
    bus.Add(note.start + i, (mid + side) * level, (mid - side) * level);
  }
}

void RenderPluck(StereoBuffer& bus, const NoteEvent& note) {
  // With sustain 0 the note dies away while held; it still ends only after Release at the gate
  // plus the 50 ms release.
  Adsr env({0.001f, 0.2f, 0.0f, 0.05f}, kRate);
  const std::int64_t gate = std::max<std::int64_t>(note.gate, 1);
  Oscillator saw, square;
  saw.SetFrequency(MidiToHz(note.pitch), kRate);
  square.SetFrequency(MidiToHz(note.pitch + 0.07), kRate);
  StateVariableFilter filter;
  const PanGains gains = Pan(note.pan);
  for (std::int64_t i = 0; !env.Done(); ++i) {
    if (i == gate) env.Release();
    if (i % kControlInterval == 0) {
      const double t = i / kRate;
      filter.Set(static_cast<float>(300.0 + note.brightness * std::exp(-t / 0.05)), 1.8f, kRate);
    }
    const float raw = 0.5f * saw.Next(Wave::Saw) + 0.4f * square.Next(Wave::Square);
    const float s = filter.Process(raw).low * env.Next() * note.velocity;
    bus.Add(note.start + i, s * gains.left, s * gains.right);
  }
}

void RenderPad(StereoBuffer& bus, const PadChord& chord, std::uint32_t seed) {
  // Five detuned saws per note, fanned across the stereo field.
  constexpr int kVoices = 5;
  // The outer voices are detuned ±0.14 semitone and panned ±0.85 to opposite sides; the centre
  // voice stays in tune and centred.
  constexpr float kDetune[kVoices] = {-0.14f, -0.07f, 0.0f, 0.07f, 0.14f};
  constexpr float kSpread[kVoices] = {-0.85f, 0.45f, 0.0f, -0.45f, 0.85f};
  Noise phases(seed);
  Oscillator osc[4][kVoices];
  PanGains gains[kVoices];
  for (int v = 0; v < kVoices; ++v) gains[v] = Pan(kSpread[v]);
  for (int n = 0; n < 4; ++n) {
    for (int v = 0; v < kVoices; ++v) {
      osc[n][v].SetFrequency(MidiToHz(chord.pitches[n] + kDetune[v]), kRate);
      // Start phases come from the seeded noise, so the twenty oscillators do not begin aligned.
      osc[n][v].SetPhase(0.5 + 0.5 * phases.Next());
    }
  }
  StateVariableFilter lowL, lowR;
  lowL.Set(chord.cutoff, 0.8f, kRate);
  lowR.Set(chord.cutoff, 0.8f, kRate);
  // The pad lives above the bass; its own low end would only thicken the low mids.
  OnePole lowCutL, lowCutR;
  lowCutL.SetCutoff(220.0f, kRate);
  lowCutR.SetCutoff(220.0f, kRate);
  Adsr env({0.18f, 0.6f, 0.8f, 0.55f}, kRate);
  const std::int64_t gate = std::max<std::int64_t>(chord.gate, 1);
  for (std::int64_t i = 0; !env.Done(); ++i) {
    if (i == gate) env.Release();
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 4; ++n) {
      for (int v = 0; v < kVoices; ++v) {
        const float s = osc[n][v].Next(Wave::Saw);
        l += s * gains[v].left;
        r += s * gains[v].right;
      }
    }
    // Twenty saws are summed each sample; the 0.09 scale offsets the size of that sum.
    const float level = env.Next() * chord.velocity * 0.09f;
    bus.Add(chord.start + i, lowCutL.Highpass(lowL.Process(l).low) * level,
            lowCutR.Highpass(lowR.Process(r).low) * level);
  }
}

}  // namespace kvmusic
