// The multimedia side of the compressor: the encoder half of the unpacker's adaptive
// predictor for 1..4 interleaved byte channels. It runs the predictor exactly as the
// unpacker does and sends, for each byte, the error that makes the unpacker produce it.
// Depends on nothing.
#pragma once

#include <cstdint>
#include <cstddef>

namespace rarw {

struct AudioChannelState {
  int K1 = 0, K2 = 0, K3 = 0, K4 = 0, K5 = 0;
  int D1 = 0, D2 = 0, D3 = 0, D4 = 0;
  int LastDelta = 0;
  std::uint32_t Dif[11] = {};
  std::uint32_t ByteCount = 0;
  int LastChar = 0;
};

struct AudioCoderState {
  AudioChannelState channel[4];
  int channelDelta = 0;
  int currentChannel = 0;
  int channelCount = 1;

  // What the unpacker does to the channel state when it reads an audio table header.
  void StartTables(int channels) {
    channelCount = channels;
    if (currentChannel >= channels) currentChannel = 0;
  }
};

// The symbol (0..255) that makes the unpacker produce `byte` on the current channel;
// advances the state (and the current channel) as the unpacker does.
std::uint8_t EncodeAudioByte(AudioCoderState& state, std::uint8_t byte);

// Estimated bits of coding `size` bytes as audio with `channels` channels from a fresh
// predictor (zeroth-order entropy of the errors, per channel).
double EstimateAudioBits(const std::uint8_t* data, std::size_t size, int channels);

}  // namespace rarw
