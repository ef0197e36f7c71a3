/*
 * Tests the MP3 decoder on small fixtures. Reading a whole file gives its exact gapless length
 * whatever the read size, mono is widened to two identical channels, and unplayable files are
 * refused with an error that names the file. A truncated file decodes to fewer bytes, but always
 * in whole stereo frames.
 */
#include "platform/bass/mp3_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDir = KELVARIN_FIXTURE_DIR "/bass/";

// Reads until Read returns 0 and appends only the bytes each call delivered, since the last read
// may fill less than the buffer.
std::vector<std::uint8_t> DecodeAll(Mp3Stream& stream, std::size_t chunk) {
  std::vector<std::uint8_t> pcm;
  std::vector<std::uint8_t> buffer(chunk);
  while (std::size_t got = stream.Read(buffer.data(), buffer.size()))
    pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
  return pcm;
}

// The fixtures were encoded from exactly 1 s and 0.5 s of sound with a LAME/Info tag:
// gapless decoding gives exactly those lengths, whatever the chunk size.
TEST(Mp3Stream, DecodesToTheExactGaplessLength) {
  struct Case {
    const char* file;
    std::size_t bytes;
  } cases[] = {{"tone-1s.mp3", 44100 * 4}, {"mono-0.5s.mp3", 22050 * 4}};
  for (const auto& c : cases) {
    // A chunk size of 1000 is not a multiple of a 4-byte frame, so the reads must still join up
    // seamlessly across frame boundaries.
    for (std::size_t chunk : {4096u, 1000u, 65536u}) {
      std::string error;
      auto stream = Mp3Stream::Open(kDir + c.file, &error);
      ASSERT_TRUE(stream) << error;
      EXPECT_EQ(DecodeAll(*stream, chunk).size(), c.bytes) << c.file << " chunk " << chunk;
      EXPECT_TRUE(stream->AtEnd());
    }
  }
}

TEST(Mp3Stream, WidensMonoToTwoEqualChannels) {
  auto stream = Mp3Stream::Open(kDir + "mono-0.5s.mp3", nullptr);
  ASSERT_TRUE(stream);
  auto pcm = DecodeAll(*stream, 4096);
  bool sound = false;
  for (std::size_t i = 0; i + 3 < pcm.size(); i += 4) {
    // Bytes i and i+1 hold the left sample and bytes i+2 and i+3 hold the right; the two must be
    // equal byte for byte.
    ASSERT_EQ(pcm[i], pcm[i + 2]);
    ASSERT_EQ(pcm[i + 1], pcm[i + 3]);
    sound = sound || pcm[i] || pcm[i + 1];
  }
  EXPECT_TRUE(sound);
}

TEST(Mp3Stream, RefusesFilesItCannotPlayAsTheSongClockNeeds) {
  for (const char* file : {"missing.mp3", "empty.mp3", "not-mp3.mp3", "rate48k.mp3"}) {
    std::string error;
    EXPECT_FALSE(Mp3Stream::Open(kDir + file, &error)) << file;
    // The error text must name the refused file.
    EXPECT_NE(error.find(file), std::string::npos) << error;
  }
}

TEST(Mp3Stream, ACutFileEndsWhereItsDataEnds) {
  auto stream = Mp3Stream::Open(kDir + "cut.mp3", nullptr);
  ASSERT_TRUE(stream);
  auto pcm = DecodeAll(*stream, 4096);
  EXPECT_GT(pcm.size(), 0u);
  EXPECT_LT(pcm.size(), 44100u * 4);
  EXPECT_EQ(pcm.size() % 4, 0u);
}

}  // namespace
