// kelvarin-music: renders the show's soundtrack and writes it as MP3 and/or an overview PNG.
//
//   kelvarin-music --mp3 Kelvarin.mp3 [--overview overview.png] [--quiet]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "tools/cli/standard_options.h"
#include "tools/music/form.h"
#include "tools/music/loudness.h"
#include "tools/music/mp3_encoder.h"
#include "tools/music/overview.h"
#include "tools/music/song.h"
#include "tools/music/timing.h"

namespace {

// The name and usage text handed to AnswerHelpOrVersion and UsageError.
constexpr ProgramText kProgram{
    "kelvarin-music",
    "usage: kelvarin-music [--mp3 OUT.mp3] [--overview OUT.png] [--quiet]\n"
    "Renders the show's soundtrack and writes it (at least one output):\n"
    "  --mp3 OUT.mp3        the song, mastered and encoded\n"
    "  --overview OUT.png   a spectrogram and waveform with the parts marked\n"
    "  --quiet              no report of length, tempo and loudness\n"};

// Processor time rather than wall time: the figure stays meaningful on a busy build machine.
double SecondsSince(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

// Returns false if the temporary file cannot be opened, written or closed cleanly, or if the
// rename fails. The last two cases remove the temporary file.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Written beside the target and renamed, so a failed run never leaves half a file behind.
  const std::string temp = path + ".part";
  bool written = false;
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checking the stream after close also catches failures that only appear when buffered bytes
    // are flushed.
    written = static_cast<bool>(file);
  }
  if (written && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

// The loudness of each part, so the shape of the song can be read without listening.
void PrintPartLoudness(const std::vector<std::int16_t>& pcm) {
  // Each part's unit range becomes frames. `to` is clamped to the frames that exist (pcm is
  // interleaved, so size / 2). A part that starts past the end measures empty input and prints
  // -inf.
  for (const kvmusic::Part& part : kvmusic::SongParts()) {
    const auto from = static_cast<std::size_t>(kvmusic::UnitsToFrames(part.startUnit));
    const auto to = std::min(pcm.size() / 2, static_cast<std::size_t>(kvmusic::UnitsToFrames(part.endUnit)));
    std::vector<float> left, right;
    for (std::size_t f = from; f < to; ++f) {
      // Uses the same scaling by 32768 as the master's report, so these figures match its
      // integrated loudness.
      left.push_back(pcm[2 * f] / 32768.0f);
      right.push_back(pcm[2 * f + 1] / 32768.0f);
    }
    std::printf("  %4d-%4d %-22s %6.1f LUFS\n", part.startUnit, part.endUnit, part.name,
                kvmusic::IntegratedLoudness(left, right, kvmusic::kSampleRate));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version requests are answered before any other argument is parsed.
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  std::string mp3Path, overviewPath;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Both options take the next argument as their path. Giving one twice keeps the later path.
    if (arg == "--mp3" || arg == "--overview") {
      if (i + 1 >= argc) return UsageError(kProgram, arg + " needs a file name");
      (arg == "--mp3" ? mp3Path : overviewPath) = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError(kProgram, "unknown option '" + arg + "'");
    } else {
      return UsageError(kProgram, "unexpected argument '" + arg + "'");
    }
  }
  if (mp3Path.empty() && overviewPath.empty())
    return UsageError(kProgram, "nothing to write: give --mp3 or --overview");

  const auto renderStart = std::clock();
  const kvmusic::RenderedSong song = kvmusic::RenderSong();
  const double renderSeconds = SecondsSince(renderStart);
  // song.pcm holds interleaved stereo samples, two per frame.
  const std::int64_t frames = static_cast<std::int64_t>(song.pcm.size() / 2);

  double encodeSeconds = 0.0;
  std::size_t mp3Bytes = 0;
  // The MP3 is encoded and written before the overview, so a failure here exits with 1 and no
  // overview is made.
  if (!mp3Path.empty()) {
    const auto encodeStart = std::clock();
    std::vector<std::uint8_t> mp3;
    std::string error;
    if (!kvmusic::EncodeMp3(song.pcm, kvmusic::Mp3Settings{}, &mp3, &error)) {
      std::fprintf(stderr, "kelvarin-music: %s\n", error.c_str());
      return 1;
    }
    encodeSeconds = SecondsSince(encodeStart);
    mp3Bytes = mp3.size();
    if (!WriteFile(mp3Path, mp3)) {
      std::fprintf(stderr, "kelvarin-music: cannot write %s\n", mp3Path.c_str());
      return 1;
    }
  }
  if (!overviewPath.empty()) {
    std::string error;
    if (!kvmusic::WriteOverviewPng(song.pcm, overviewPath, &error)) {
      std::fprintf(stderr, "kelvarin-music: %s\n", error.c_str());
      return 1;
    }
  }

  if (!quiet) {
    // The byte figure is frames times kBytesPerFrame; it is not the MP3 size.
    std::printf("length: %lld frames, %lld bytes, %.3f s (SongPos %lld; the show ends past %d)\n",
                static_cast<long long>(frames), static_cast<long long>(frames * kvmusic::kBytesPerFrame),
                kvmusic::FramesToSeconds(frames), static_cast<long long>(kvmusic::FramesToSongPos(frames)),
                kvmusic::kShowEndUnit);
    std::printf("tempo: %.2f BPM\n", kvmusic::kBeatsPerMinute);
    std::printf("loudness: %.2f LUFS integrated, true peak %.2f dBTP, sample peak %.2f dBFS, deepest limiting %.2f dB\n",
                song.report.integratedLufs, song.report.truePeakDbtp, song.report.samplePeakDbfs,
                20.0 * std::log10(static_cast<double>(song.report.deepestLimiterGain)));
    // Measured on the final dithered 16-bit samples, not on the float mix.
    PrintPartLoudness(song.pcm);
    std::printf("processor time: render %.2f s", renderSeconds);
    // The encode time is printed only when an MP3 was produced.
    if (!mp3Path.empty()) std::printf(", encode %.2f s (%zu bytes of MP3)", encodeSeconds, mp3Bytes);
    std::printf("\n");
  }
  return 0;
}
