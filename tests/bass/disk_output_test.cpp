// The whole output path through SDL's disk driver, which writes what the device consumes
// to a file at the pace of a real device: the file must hold the decoded song, and the
// heard position must follow what was consumed and end exactly at the song's length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/mp3_stream.h"

namespace {

const std::string kSong = KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3";

std::string OutputFile() { return ::testing::TempDir() + "kelvarin-disk-audio.raw"; }

// Must be in place before SDL audio starts, i.e. before any test of this program runs.
const bool kDiskDriver = [] {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", OutputFile().c_str(), 1);
  return true;
}();

long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

std::vector<std::uint8_t> Decoded() {
  auto stream = Mp3Stream::Open(kSong, nullptr);
  std::vector<std::uint8_t> pcm(200000);
  pcm.resize(stream ? stream->Read(pcm.data(), pcm.size()) : 0);
  return pcm;
}

std::size_t FirstSoundFrame(const std::vector<std::uint8_t>& pcm, std::size_t from) {
  for (std::size_t i = from; i + 3 < pcm.size(); i += 4)
    if (pcm[i] | pcm[i + 1] | pcm[i + 2] | pcm[i + 3]) return i;
  return pcm.size();
}

TEST(DiskOutput, WritesTheDecodedSongAndTheClockFollowsIt) {
  ASSERT_TRUE(kDiskDriver);
  std::remove(OutputFile().c_str());
  const std::vector<std::uint8_t> song = Decoded();
  ASSERT_EQ(song.size(), 176400u);

  ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
  HSTREAM stream = BASS_StreamCreateFile(FALSE, kSong.c_str(), 0, 0, 0x20000);
  ASSERT_NE(stream, 0u);
  BASS_ChannelSetAttributes(stream, -1, 100, -101);
  BASS_Start();
  long before = FileSize(OutputFile());
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));

  DWORD last = 0;
  long worstAhead = -1000000000, worstBehind = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING &&
         std::chrono::steady_clock::now() < deadline) {
    DWORD position = BASS_ChannelGetPosition(stream);
    long consumed = FileSize(OutputFile()) - before;
    ASSERT_GE(position, last) << "the clock went backwards";
    last = position;
    long ahead = static_cast<long>(position) - consumed;
    worstAhead = std::max(worstAhead, ahead);
    if (consumed < 176400) worstBehind = std::min(worstBehind, ahead);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 176400u);
  // Heard never runs ahead of what the device consumed, beyond the buffer being written
  // (the file's size is read while the driver may be part-way through writing one).
  EXPECT_LE(worstAhead, 2 * 4096);
  std::printf("clock minus consumed bytes: at most %+ld, at least %+ld (%.1f ms / %.1f ms)\n",
              worstAhead, worstBehind, worstAhead / 176.4, worstBehind / 176.4);
  BASS_Stop();
  BASS_Free();

  std::ifstream in(OutputFile(), std::ios::binary);
  std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), {});
  // Silence until playback starts, then the song sample for sample.
  std::size_t songStart = FirstSoundFrame(song, 0);
  std::size_t fileStart = FirstSoundFrame(written, 0);
  ASSERT_GE(fileStart, songStart);
  std::size_t offset = fileStart - songStart;
  ASSERT_GE(written.size(), offset + song.size());
  EXPECT_TRUE(std::equal(song.begin(), song.end(), written.begin() + static_cast<long>(offset)));
  std::remove(OutputFile().c_str());
}

}  // namespace
