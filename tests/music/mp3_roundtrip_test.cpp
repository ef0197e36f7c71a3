/*
 * Round-trips PCM through the MP3 encoder and a decoder to check that length and timing survive.
 * The encoded bytes are written to a temporary file, decoded again and compared with the input.
 * The test signals are quiet seeded noise with loud 1 kHz bursts placed at SongPos units, so the
 * bursts can be found again in the decoded output. Further tests check that an odd sample count is
 * refused with an error message, and that encoding the same input twice gives identical bytes.
 */
#include "tools/music/mp3_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/music/decoded_pcm.h"
#include "tools/music/noise.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// This is the number of samples per channel in one MP3 frame. It serves as the scale for the test
// lengths and as the tolerance for marker positions.
constexpr std::int64_t kMp3FrameSamples = 1152;

// Quiet noise with short loud tone bursts starting exactly at the given SongPos values.
std::vector<std::int16_t> MarkedPcm(std::int64_t frames, std::initializer_list<int> markerUnits) {
  // The buffer is interleaved stereo: two int16 values per frame, left then right.
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames * 2));
  // The seed is fixed, so every call gives the same noise and the byte-for-byte determinism test
  // compares like with like.
  Noise noise(99);
  // This is the low-level background under the markers.
  for (auto& s : pcm) s = static_cast<std::int16_t>(noise.Next() * 200.0f);
  for (int unit : markerUnits) {
    const std::int64_t at = UnitsToFrames(unit);
    // Each burst lasts 2000 frames and is cut short at the end of the buffer rather than written
    // past it.
    for (std::int64_t i = 0; i < 2000 && at + i < frames; ++i) {
      // The phase is zero at the marker frame, so the burst's first sample is 0 and it crosses the
      // search level of 8000 a few frames later.
      const auto s = static_cast<std::int16_t>(20000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kSampleRate));
      pcm[static_cast<std::size_t>(2 * (at + i))] = s;
      pcm[static_cast<std::size_t>(2 * (at + i) + 1)] = s;
    }
  }
  return pcm;
}

// Encodes the PCM, writes it to name.mp3 in the working directory, decodes that file and deletes
// it. Failures are recorded as non-fatal expectations and yield an empty vector, which the
// callers' size checks then catch.
std::vector<std::int16_t> RoundTrip(const std::vector<std::int16_t>& pcm, const std::string& name) {
  std::vector<std::uint8_t> mp3;
  std::string error;
  EXPECT_TRUE(EncodeMp3(pcm, Mp3Settings{}, &mp3, &error)) << error;
  const std::string path = name + ".mp3";
  EXPECT_TRUE(WriteBytes(path, mp3));
  auto decoded = DecodeMp3File(path, &error);
  EXPECT_TRUE(decoded.has_value()) << error;
  // The file is deleted before returning; each caller passes a distinct name, so cases never share
  // a file.
  std::remove(path.c_str());
  return decoded.value_or(std::vector<std::int16_t>{});
}

// The info tag removes the encoder delay and the padding of the last frame: the decoder
// returns exactly what was encoded, whatever the length.
TEST(Mp3RoundTrip, DecodedLengthEqualsEncodedLength) {
  // The lengths sit around frame boundaries: a single frame, exactly one MP3 frame, three MP3
  // frames plus 7, and 44100 * 3 + 123. Each leaves a different amount of padding in the last
  // frame.
  for (std::int64_t frames : {std::int64_t{1}, kMp3FrameSamples, 3 * kMp3FrameSamples + 7, std::int64_t{44100 * 3 + 123}}) {
    const std::vector<std::int16_t> pcm = MarkedPcm(frames, {});
    EXPECT_EQ(RoundTrip(pcm, "length-" + std::to_string(frames)).size(), pcm.size()) << frames << " frames";
  }
}

TEST(Mp3RoundTrip, MarkersDecodeAtTheirSongPos) {
  const std::vector<std::int16_t> pcm = MarkedPcm(UnitsToFrames(200), {20, 61, 150});
  const std::vector<std::int16_t> decoded = RoundTrip(pcm, "markers");
  ASSERT_EQ(decoded.size(), pcm.size());
  for (int unit : {20, 61, 150}) {
    const std::int64_t expected = UnitsToFrames(unit);
    // The search starts three MP3 frames before the expected position, so a burst that arrives
    // early is found too.
    const std::int64_t found = FirstFrameAbove(decoded, expected - 3 * kMp3FrameSamples, 8000);
    EXPECT_NEAR(static_cast<double>(found), static_cast<double>(expected), kMp3FrameSamples) << "marker at " << unit;
    // The NEAR check above allows a whole MP3 frame of error. This one is tighter: found + 64 must
    // map to exactly the marker's unit.
    EXPECT_EQ(FramesToSongPos(found + 64), unit);  // the byte position reads back as that SongPos
  }
}

TEST(Mp3Encoder, RejectsHalfFrames) {
  std::vector<std::uint8_t> mp3;
  std::string error;
  // Three samples cannot be split into left and right pairs.
  const std::vector<std::int16_t> odd(3, 0);
  EXPECT_FALSE(EncodeMp3(odd, Mp3Settings{}, &mp3, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Mp3Encoder, SameInputSameBytes) {
  const std::vector<std::int16_t> pcm = MarkedPcm(20000, {2});
  std::vector<std::uint8_t> first, second;
  std::string error;
  ASSERT_TRUE(EncodeMp3(pcm, Mp3Settings{}, &first, &error));
  ASSERT_TRUE(EncodeMp3(pcm, Mp3Settings{}, &second, &error));
  // Two encodes of the same input must match byte for byte, so the encoder keeps no state between
  // calls that alters its output.
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace kvmusic
