// Checks on the soundtrack the build placed in the show folder, decoded as the show decodes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/music/decoded_pcm.h"
#include "tools/music/form.h"
#include "tools/music/loudness.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

const std::string kSongPath = KELVARIN_SONG_PATH;

class BuiltSong : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(kSongPath)) return;
    std::string error;
    auto decoded = DecodeMp3File(kSongPath, &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    pcm_ = new std::vector<std::int16_t>(std::move(*decoded));
  }
  static void TearDownTestSuite() {
    delete pcm_;
    pcm_ = nullptr;
  }
  void SetUp() override {
    if (!pcm_) GTEST_SKIP() << kSongPath << " is not built (content generation is off)";
  }
  static std::vector<std::int16_t>* pcm_;
};

std::vector<std::int16_t>* BuiltSong::pcm_ = nullptr;

TEST_F(BuiltSong, DecodesToExactlyTheRenderedLength) {
  EXPECT_EQ(static_cast<std::int64_t>(pcm_->size()) * 2, SongFrames() * kBytesPerFrame);
}

// Each cut opens on a hit after a short silence: the first loud frame near the cut is the
// cut itself, give or take one MP3 frame.
TEST_F(BuiltSong, DropsLandOnTheirSongPos) {
  const auto parts = SongParts();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const Part& part = parts[i];
    if (!parts[i - 1].riserAtEnd) continue;
    const std::int64_t cut = UnitsToFrames(part.startUnit);
    int loudest = 0;
    for (std::int64_t f = cut - UnitsToFrames(3); f < cut + UnitsToFrames(3); ++f) {
      loudest = std::max({loudest, std::abs(int{(*pcm_)[static_cast<std::size_t>(2 * f)]}),
                          std::abs(int{(*pcm_)[static_cast<std::size_t>(2 * f + 1)]})});
    }
    const std::int64_t onset = FirstFrameAbove(*pcm_, cut - UnitsToFrames(3), loudest / 2);
    EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(cut), 1152.0) << part.name << " at " << part.startUnit;
  }
}

TEST_F(BuiltSong, LoudnessAndPeakAsMastered) {
  std::vector<float> left(pcm_->size() / 2), right(pcm_->size() / 2);
  for (std::size_t k = 0; k < left.size(); ++k) {
    left[k] = (*pcm_)[2 * k] / 32768.0f;
    right[k] = (*pcm_)[2 * k + 1] / 32768.0f;
  }
  const double lufs = IntegratedLoudness(left, right, kSampleRate);
  const double peak = ToDecibels(TruePeak(left, right));
  EXPECT_NEAR(lufs, -14.0, 0.5);
  EXPECT_LT(peak, -1.0);
  std::printf("decoded: %.2f LUFS, true peak %.2f dBTP\n", lufs, peak);
}

}  // namespace
}  // namespace kvmusic
