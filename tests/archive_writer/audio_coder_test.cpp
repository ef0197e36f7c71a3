#include <gtest/gtest.h>

#include "archive/audio_predictor.h"
#include "archive/write_audio.h"
#include "sample_data.h"

// The encoder must run the predictor exactly as the unpacker does: its symbols, fed to the
// reader's predictor, give the bytes back, and both sides' weights stay in step.
TEST(WriterAudio, SymbolsRebuildTheBytesThroughTheReadersPredictor) {
  for (int channels = 1; channels <= 4; ++channels) {
    Bytes input = Pcm16(3000, 2, 5);
    const Bytes noise = NoiseBytes(2000, 9);  // big errors push the weights to their bounds
    input.insert(input.end(), noise.begin(), noise.end());
    rarw::AudioCoderState encoder;
    encoder.StartTables(channels);
    AudioChannel decoder[4] = {};
    int decoderDelta = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
      const int channel = encoder.currentChannel;
      ASSERT_EQ(channel, static_cast<int>(i % static_cast<std::size_t>(channels)));
      const std::uint8_t symbol = rarw::EncodeAudioByte(encoder, input[i]);
      ASSERT_EQ(DecodeAudioByte(decoder[channel], decoderDelta, symbol), input[i]) << i;
      const rarw::AudioChannelState& e = encoder.channel[channel];
      ASSERT_EQ(e.K1, decoder[channel].K1);
      ASSERT_EQ(e.K5, decoder[channel].K5);
      for (int k : {e.K1, e.K2, e.K3, e.K4, e.K5}) ASSERT_TRUE(k >= -17 && k <= 16);
    }
  }
}

TEST(WriterAudio, EstimateFavoursTheRightChannelCount) {
  const Bytes stereo16 = Pcm16(20000, 2, 3);
  double best = 1e300;
  int bestChannels = 0;
  for (int c = 1; c <= 4; ++c) {
    const double bits = rarw::EstimateAudioBits(stereo16.data(), stereo16.size(), c);
    if (bits < best) best = bits, bestChannels = c;
  }
  EXPECT_EQ(bestChannels, 4);
  EXPECT_LT(best, 0.6 * 8 * static_cast<double>(stereo16.size()));
}
