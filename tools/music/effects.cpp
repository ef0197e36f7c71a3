/*
 * Adds send effects onto an output bus one sample at a time. ApplyPingPongDelay feeds a mono sum
 * of the send into two cross-coupled DelayLines, so each repeat lands on the other side.
 * ApplyReverb pre-delays each channel, sums eight parallel Comb filters per channel and passes the
 * result through four Allpass stages in series. Both functions build all their state locally on
 * each call, so every call starts from silence; both only read send and add into out, over the
 * frames the two buffers share.
 */
#include "tools/music/effects.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tools/music/filter.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

class DelayLine {
 public:
  // A length of zero is raised to one sample so the buffer is never empty; with length 1, Read
  // returns the previous Write.
  explicit DelayLine(std::size_t length) : buffer_(std::max<std::size_t>(length, 1), 0.0f) {}
  // Read must come before Write in each sample: the slot at index_ still holds the value written
  // length writes ago.
  float Read() const { return buffer_[index_]; }
  void Write(float value) {
    buffer_[index_] = value;
    if (++index_ == buffer_.size()) index_ = 0;
  }

 private:
  std::vector<float> buffer_;
  std::size_t index_ = 0;
};

class Comb {
 public:
  Comb(std::size_t length, float feedback, float damping)
      : line_(length), feedback_(feedback), damping_(damping) {}
  float Process(float input) {
    const float out = line_.Read();
    // store_ is a one-pole lowpass of the comb output. Damping 0 sends the output straight back
    // into the loop; larger values darken each pass around it.
    store_ = out * (1.0f - damping_) + store_ * damping_;
    line_.Write(input + store_ * feedback_);
    return out;
  }

 private:
  DelayLine line_;
  float feedback_;
  float damping_;
  float store_ = 0.0f;
};

class Allpass {
 public:
  explicit Allpass(std::size_t length) : line_(length) {}
  float Process(float input) {
    const float delayed = line_.Read();
    line_.Write(input + delayed * 0.5f);
    return delayed - input;
  }

 private:
  DelayLine line_;
};

// Mutually prime delay lengths (in samples at 44.1 kHz) keep the echoes from piling up on
// common periods; the right channel is offset for a decorrelated, wide tail.
constexpr std::array<std::size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllpassLengths = {556, 441, 341, 225};
// Added to every comb and allpass length of the right channel, so its lines never match the left
// ones.
constexpr std::size_t kStereoOffset = 23;

}  // namespace

void ApplyPingPongDelay(const StereoBuffer& send, StereoBuffer& out, const DelaySettings& settings) {
  DelayLine left(static_cast<std::size_t>(settings.delayFrames));
  DelayLine right(static_cast<std::size_t>(settings.delayFrames));
  OnePole dampL, dampR, lowCutL, lowCutR;
  dampL.SetCutoff(settings.dampCutoff, kSampleRate);
  dampR.SetCutoff(settings.dampCutoff, kSampleRate);
  lowCutL.SetCutoff(250.0f, kSampleRate);
  lowCutR.SetCutoff(250.0f, kSampleRate);
  const std::int64_t frames = std::min(send.Frames(), out.Frames());
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const float echoL = left.Read();
    const float echoR = right.Read();
    // The input enters on the left only and each repeat crosses sides: the ping-pong.
    const float mono = 0.5f * (send.left[k] + send.right[k]);
    // Each line is lowpassed at dampCutoff and highpassed at 250 Hz before it is stored, so every
    // trip around the loop loses highs and lows; feedback must stay below 1 for the repeats to die
    // out.
    left.Write(lowCutL.Highpass(dampL.Lowpass(mono + echoR * settings.feedback)));
    right.Write(lowCutR.Highpass(dampR.Lowpass(echoL * settings.feedback)));
    // out already holds the mix, so the echoes are added onto it. The right line is fed only from
    // the left echo, so the right side repeats one delay after the left.
    out.left[k] += echoL * settings.wet;
    out.right[k] += echoR * settings.wet;
  }
}

void ApplyReverb(const StereoBuffer& send, StereoBuffer& out, const ReverbSettings& settings) {
  // Example: roomSize 0.5 gives 0.7 + 0.14 = 0.84 comb feedback; the clamp caps it at 0.98, so the
  // loop gain stays below 1.
  const float feedback = 0.7f + 0.28f * std::clamp(settings.roomSize, 0.0f, 1.0f);
  const float damping = 0.4f * std::clamp(settings.damping, 0.0f, 1.0f);
  std::vector<Comb> combsL, combsR;
  for (std::size_t length : kCombLengths) {
    combsL.emplace_back(length, feedback, damping);
    combsR.emplace_back(length + kStereoOffset, feedback, damping);
  }
  std::vector<Allpass> allpassL, allpassR;
  for (std::size_t length : kAllpassLengths) {
    allpassL.emplace_back(length);
    allpassR.emplace_back(length + kStereoOffset);
  }
  // A preDelaySeconds of zero still gives a one-sample delay, because DelayLine never has length
  // zero.
  DelayLine preL(static_cast<std::size_t>(settings.preDelaySeconds * kSampleRate));
  DelayLine preR(static_cast<std::size_t>(settings.preDelaySeconds * kSampleRate));
  // Low end in a reverb only muddies the kick and bass.
  OnePole lowCutL, lowCutR;
  lowCutL.SetCutoff(220.0f, kSampleRate);
  lowCutR.SetCutoff(220.0f, kSampleRate);
  constexpr float kInputGain = 0.015f;
  const std::int64_t frames = std::min(send.Frames(), out.Frames());
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const float inL = preL.Read();
    const float inR = preR.Read();
    preL.Write(lowCutL.Highpass(send.left[k]));
    preR.Write(lowCutR.Highpass(send.right[k]));
    // Both channels' combs get the same mono input; the stereo width comes only from the offset
    // line lengths.
    const float input = (inL + inR) * kInputGain;
    float l = 0.0f, r = 0.0f;
    for (auto& comb : combsL) l += comb.Process(input);
    for (auto& comb : combsR) r += comb.Process(input);
    for (auto& ap : allpassL) l = ap.Process(l);
    for (auto& ap : allpassR) r = ap.Process(r);
    out.left[k] += l * settings.wet;
    out.right[k] += r * settings.wet;
  }
}

}  // namespace kvmusic
