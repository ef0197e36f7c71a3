// The whole output path through SDL's disk driver, which hands what the device consumes
// to a file at the pace of a real device. Here the file is a pipe read as it is written,
// so every hand-over is seen when it happens: the pipe must carry the decoded song, and
// the heard position must stay with the sound the device is playing.
//
// What counts as heard: the driver writes a buffer, then waits as long as that buffer
// plays; so from the moment a buffer arrives the device plays it at the byte rate. The
// pipe reader stamps every arrival. The driver's writes go through stdio, which passes on
// every other buffer at once and holds the one between, so only the stretch right after
// such an arrival is known exactly: the clock is judged there, within one buffer's time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/mp3_stream.h"

namespace {

const std::string kSong = KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3";
constexpr std::int64_t kBytesPerSecond = 176400;
constexpr std::int64_t kDeviceBuffer = 4096;  // 1024 sample frames, as the output asks
constexpr std::int64_t kBufferNs = kDeviceBuffer * 1000000000 / kBytesPerSecond;

std::string PipePath() { return ::testing::TempDir() + "kelvarin-disk-audio.pipe"; }

// Must be in place before SDL audio starts, i.e. before any test of this program runs.
const bool kDiskDriver = [] {
  unlink(PipePath().c_str());
  if (mkfifo(PipePath().c_str(), 0600) != 0) return false;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", PipePath().c_str(), 1);
  return true;
}();

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Arrival {
  std::int64_t ns;
  std::int64_t total;  // bytes through the pipe so far
};

// Reads the pipe until the device closes it, stamping every arrival.
class PipeReader {
 public:
  PipeReader() : thread_([this] { Run(); }) {}
  ~PipeReader() { Join(); }
  void Join() {
    if (!thread_.joinable()) return;
    // A device that never opened the pipe leaves the reader waiting in open: open the
    // writing end once so that it returns.
    if (!connected_) {
      int fd = open(PipePath().c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    thread_.join();
  }
  std::vector<Arrival> arrivals;
  std::vector<std::uint8_t> data;

 private:
  void Run() {
    int fd = open(PipePath().c_str(), O_RDONLY);
    connected_ = true;
    if (fd < 0) return;
    std::uint8_t buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
      std::int64_t now = NowNs();
      data.insert(data.end(), buffer, buffer + got);
      // stdio writes the first buffer at once, then holds one and passes it on right
      // before the next: the pipe then fills to an odd number of buffers exactly when a
      // buffer has just been handed over. A read that ends on an even number carries only
      // a held buffer, whose hand-over was one buffer's time earlier.
      if (static_cast<std::int64_t>(data.size()) % (2 * kDeviceBuffer) != kDeviceBuffer) continue;
      arrivals.push_back({now, static_cast<std::int64_t>(data.size())});
    }
    close(fd);
  }
  std::atomic<bool> connected_{false};
  std::thread thread_;
};

std::vector<std::uint8_t> Decoded() {
  auto stream = Mp3Stream::Open(kSong, nullptr);
  std::vector<std::uint8_t> pcm(200000);
  pcm.resize(stream ? stream->Read(pcm.data(), pcm.size()) : 0);
  return pcm;
}

std::size_t FirstSoundFrame(const std::vector<std::uint8_t>& pcm) {
  for (std::size_t i = 0; i + 3 < pcm.size(); i += 4)
    if (pcm[i] | pcm[i + 1] | pcm[i + 2] | pcm[i + 3]) return i;
  return pcm.size();
}

struct Sample {
  std::int64_t ns;
  std::int64_t position;
};

double Percentile(std::vector<double> sorted, double p) {
  std::size_t i = static_cast<std::size_t>(p / 100 * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[i];
}

TEST(DiskOutput, CarriesTheDecodedSongAndTheClockStaysWithTheSound) {
  ASSERT_TRUE(kDiskDriver);
  const std::vector<std::uint8_t> song = Decoded();
  ASSERT_EQ(song.size(), 176400u);

  std::vector<Sample> samples;
  std::size_t unsteady = 0;
  {
    PipeReader reader;
    ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
    HSTREAM stream = BASS_StreamCreateFile(FALSE, kSong.c_str(), 0, 0, 0x20000);
    ASSERT_NE(stream, 0u);
    BASS_ChannelSetAttributes(stream, -1, 100, -101);
    BASS_Start();
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));

    DWORD last = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING &&
           std::chrono::steady_clock::now() < deadline) {
      std::int64_t before = NowNs();
      DWORD position = BASS_ChannelGetPosition(stream);
      std::int64_t after = NowNs();
      ASSERT_GE(position, last) << "the clock went backwards";
      last = position;
      // A reading the scheduler interrupted has no one moment: it is not judged.
      if (after - before < 300000)
        samples.push_back({(before + after) / 2, position});
      else
        ++unsteady;
      std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 176400u);
    BASS_Stop();
    BASS_Free();  // closes the pipe; the reader ends
    reader.Join();

    // Silence until playback starts, then the song sample for sample.
    std::size_t songStart = FirstSoundFrame(song);
    std::size_t pipeStart = FirstSoundFrame(reader.data);
    ASSERT_GE(pipeStart, songStart);
    const std::int64_t offset = static_cast<std::int64_t>(pipeStart - songStart);
    ASSERT_GE(reader.data.size(), static_cast<std::size_t>(offset) + song.size());
    EXPECT_TRUE(std::equal(song.begin(), song.end(), reader.data.begin() + offset));

    // Clock minus the song bytes the device has played, where that is known exactly.
    std::vector<double> errorMs;
    for (const Sample& s : samples) {
      auto next = std::upper_bound(reader.arrivals.begin(), reader.arrivals.end(), s.ns,
                                   [](std::int64_t ns, const Arrival& a) { return ns < a.ns; });
      if (next == reader.arrivals.begin()) continue;
      const Arrival& a = *(next - 1);
      std::int64_t since = s.ns - a.ns;
      if (since >= kBufferNs) continue;
      std::int64_t played = a.total - kDeviceBuffer + since * kBytesPerSecond / 1000000000 - offset;
      if (played <= 0 || played >= static_cast<std::int64_t>(song.size())) continue;
      errorMs.push_back(static_cast<double>(s.position - played) * 1000.0 / kBytesPerSecond);
    }
    ASSERT_GT(errorMs.size(), 100u);
    std::sort(errorMs.begin(), errorMs.end());
    std::printf(
        "clock minus played, %zu readings (%zu interrupted ones left out), ms: "
        "min %+.2f  p1 %+.2f  p50 %+.2f  p99 %+.2f  max %+.2f\n",
        errorMs.size(), unsteady, errorMs.front(), Percentile(errorMs, 1), Percentile(errorMs, 50),
        Percentile(errorMs, 99), errorMs.back());
    // The spread depends on the machine's load; a bias of any size is a fault of the
    // clock (a buffer counted twice or not at all is 23 ms).
    EXPECT_LT(std::abs(Percentile(errorMs, 50)), 3.0);
  }
  unlink(PipePath().c_str());
}

}  // namespace
