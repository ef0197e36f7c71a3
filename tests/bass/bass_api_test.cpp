// The library's calls without a sound card: no output at all, positions from the virtual
// clock, and the failures the show must survive.
#include "platform/bass/bass.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kDir = KELVARIN_FIXTURE_DIR "/bass/";

// SetUp selects no output before Init, so Init succeeds without a sound card. TearDown undoes
// these steps in reverse and clears the virtual position so it does not carry over into the next
// test.
class BassWithoutOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    BASS_SetNoOutput(TRUE);
    ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
  }
  void TearDown() override {
    BASS_ClearVirtualPosition();
    BASS_Free();
    BASS_SetNoOutput(FALSE);
  }
  static HSTREAM Create(const std::string& file) {
    return BASS_StreamCreateFile(FALSE, (kDir + file).c_str(), 0, 0, 0x20000);
  }
};

TEST(Bass, AnswersVersionZeroPointEight) { EXPECT_EQ(BASS_GetVersion(), 0x80000u); }

TEST(Bass, ListsAtLeastOneDeviceAndEndsTheList) {
  char* description = nullptr;
  ASSERT_TRUE(BASS_GetDeviceDescription(0, &description));
  ASSERT_NE(description, nullptr);
  EXPECT_GT(std::string(description).size(), 0u);
  int count = 0;
  while (BASS_GetDeviceDescription(count, &description)) ++count;
  EXPECT_FALSE(BASS_GetDeviceDescription(-1, &description));
  EXPECT_FALSE(BASS_GetDeviceDescription(count, &description));
}

TEST(Bass, CreatesNoStreamBeforeInit) {
  // There is no fixture here, so the library is not initialised and any stream creation must
  // return handle 0.
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, (kDir + "tone-1s.mp3").c_str(), 0, 0, 0x20000), 0u);
}

TEST_F(BassWithoutOutput, RefusesASecondInit) { EXPECT_FALSE(BASS_Init(0, 44100, 0x10, nullptr)); }

TEST_F(BassWithoutOutput, FailsCleanlyOnMissingEmptyAndForeignFiles) {
  // Every one of these files must be refused with handle 0 rather than yielding a stream.
  for (const char* file : {"missing.mp3", "empty.mp3", "not-mp3.mp3", "rate48k.mp3"})
    EXPECT_EQ(Create(file), 0u) << file;
}

TEST_F(BassWithoutOutput, PositionIsAnErrorForUnknownHandles) {
  EXPECT_EQ(BASS_ChannelGetPosition(0), 0xFFFFFFFFu);
  HSTREAM stream = Create("tone-1s.mp3");
  ASSERT_NE(stream, 0u);
  // stream + 1 stands for a handle no stream has; the position call reports errors as 0xFFFFFFFF.
  EXPECT_EQ(BASS_ChannelGetPosition(stream + 1), 0xFFFFFFFFu);
  // A stream that was created but not yet played reports position 0.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
  EXPECT_FALSE(BASS_StreamPlay(stream + 1, FALSE, 0));
}

TEST_F(BassWithoutOutput, ChannelIsActiveOnlyOncePlaying) {
  HSTREAM stream = Create("tone-1s.mp3");
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
  ASSERT_TRUE(BASS_Start());
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
  // The other handle is reported stopped, not treated as an error.
  EXPECT_EQ(BASS_ChannelIsActive(stream + 1), BASS_ACTIVE_STOPPED);
}

TEST_F(BassWithoutOutput, VirtualPositionStandsInForTheHeardOne) {
  HSTREAM stream = Create("tone-1s.mp3");
  ASSERT_NE(stream, 0u);
  BASS_StreamPlay(stream, FALSE, 0);
  BASS_SetVirtualPosition(33430000);
  // While a virtual position is set, it is returned exactly as the channel's position.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 33430000u);
  // Beyond the song's own end the virtual clock still counts as playing.
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
  BASS_ClearVirtualPosition();
  // Once the virtual position is cleared, the stream reports its own position again, which is
  // still 0.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
}

TEST_F(BassWithoutOutput, FreeForgetsTheStream) {
  HSTREAM stream = Create("tone-1s.mp3");
  ASSERT_NE(stream, 0u);
  BASS_Free();
  // After Free, the old handle is unknown and returns the error value.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 0xFFFFFFFFu);
  BASS_Free();  // twice is harmless
  // Init must succeed again after Free, and TearDown then frees the library once more.
  ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
}

}  // namespace
