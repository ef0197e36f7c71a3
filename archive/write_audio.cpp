/*
 * Produces and prices multimedia symbols. EncodeAudioByte steps one channel's predictor the way
 * the unpacker does, then moves on to the next channel. EstimateAudioBits runs a fresh state over
 * a buffer and sums each channel's zeroth-order entropy of the resulting symbols.
 */
#include "archive/write_audio.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace rarw {

std::uint8_t EncodeAudioByte(AudioCoderState& state, std::uint8_t byte) {
  AudioChannelState& v = state.channel[state.currentChannel];
  v.ByteCount += 1;
  v.D4 = v.D3;
  v.D3 = v.D2;
  v.D2 = v.LastDelta - v.D1;
  v.D1 = v.LastDelta;
  int predicted = 8 * v.LastChar + v.K1 * v.D1 + v.K2 * v.D2 + v.K3 * v.D3 + v.K4 * v.D4 +
                  v.K5 * state.channelDelta;
  predicted = (predicted >> 3) & 0xFF;
  // Example: predicted 100 and byte 98 give symbol 2, produced 98 and error 16. Byte 102 gives
  // symbol 254, which is -2 as a signed byte, so the error is -16. Produced always equals byte
  // modulo 256.
  const int symbol = (predicted - byte) & 0xFF;
  const int produced = predicted - symbol;
  const int error = static_cast<std::int8_t>(symbol) * 8;

  // Each Dif sums how large the error would have been with one weight nudged by one history term;
  // Dif[0] is the unchanged case.
  v.Dif[0] += static_cast<std::uint32_t>(std::abs(error));
  v.Dif[1] += static_cast<std::uint32_t>(std::abs(error - v.D1));
  v.Dif[2] += static_cast<std::uint32_t>(std::abs(error + v.D1));
  v.Dif[3] += static_cast<std::uint32_t>(std::abs(error - v.D2));
  v.Dif[4] += static_cast<std::uint32_t>(std::abs(error + v.D2));
  v.Dif[5] += static_cast<std::uint32_t>(std::abs(error - v.D3));
  v.Dif[6] += static_cast<std::uint32_t>(std::abs(error + v.D3));
  v.Dif[7] += static_cast<std::uint32_t>(std::abs(error - v.D4));
  v.Dif[8] += static_cast<std::uint32_t>(std::abs(error + v.D4));
  v.Dif[9] += static_cast<std::uint32_t>(std::abs(error - state.channelDelta));
  v.Dif[10] += static_cast<std::uint32_t>(std::abs(error + state.channelDelta));

  state.channelDelta = v.LastDelta = static_cast<std::int8_t>(produced - v.LastChar);
  v.LastChar = produced;

  // Every 32 bytes of this channel the smallest sum wins. Index 0 keeps the weights, odd indices
  // lower K1..K5 and even ones raise them, within -17..16. All sums then restart.
  if ((v.ByteCount & 0x1F) == 0) {
    std::uint32_t smallest = v.Dif[0];
    int index = 0;
    for (int i = 1; i < 11; ++i) {
      if (v.Dif[i] < smallest) {
        smallest = v.Dif[i];
        index = i;
      }
    }
    for (std::uint32_t& d : v.Dif) d = 0;
    int* weights[5] = {&v.K1, &v.K2, &v.K3, &v.K4, &v.K5};
    if (index > 0) {
      int& k = *weights[(index - 1) / 2];
      if (index % 2 == 1) {
        if (k >= -16) --k;
      } else {
        if (k < 16) ++k;
      }
    }
  }
  state.currentChannel += 1;
  if (state.currentChannel >= state.channelCount) state.currentChannel = 0;
  return static_cast<std::uint8_t>(symbol);
}

double EstimateAudioBits(const std::uint8_t* data, std::size_t size, int channels) {
  AudioCoderState state;
  state.StartTables(channels);
  std::vector<std::uint32_t> freq(static_cast<std::size_t>(256 * channels), 0);
  for (std::size_t i = 0; i < size; ++i) {
    // The channel is taken before encoding because EncodeAudioByte moves the state on to the next
    // channel.
    const int channel = state.currentChannel;
    ++freq[static_cast<std::size_t>(256 * channel + EncodeAudioByte(state, data[i]))];
  }
  double bits = 0;
  for (int c = 0; c < channels; ++c) {
    double total = 0;
    for (int s = 0; s < 256; ++s) total += freq[static_cast<std::size_t>(256 * c + s)];
    for (int s = 0; s < 256; ++s) {
      const double f = freq[static_cast<std::size_t>(256 * c + s)];
      if (f > 0) bits -= f * std::log2(f / total);
    }
  }
  return bits;
}

}  // namespace rarw
