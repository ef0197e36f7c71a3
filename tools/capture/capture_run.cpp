#include "tools/capture/capture_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/demo_main.h"
#include "app/settings.h"
#include "app/timeline.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/bass/bass.h"
#include "platform/bass/mp3_stream.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/trace.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"
#include "tools/capture/frame_image.h"
#include "tools/capture/output_files.h"
#include "tools/capture/progress.h"
#include "tools/capture/virtual_clock.h"

namespace {

constexpr int kBufferWidth = 640;
constexpr int kBufferHeight = 480;
constexpr DWORD kFirstTick = 1000;  // any value; only differences count

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

bool Fail(const std::string& message) {
  std::fprintf(stderr, "kelvarin-capture: %s\n", message.c_str());
  return false;
}

bool CheckShowFolder(const CaptureOptions& options) {
  if (!options.showDir.empty() && chdir(options.showDir.c_str()) != 0)
    return Fail("cannot enter the show folder " + options.showDir);
  std::string missing;
  for (const char* name : {"Kelvarin.mp3", "data", "3d"}) {
    struct stat info {};
    if (stat(name, &info) != 0) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty())
    return Fail("the show's content is missing here (" + missing +
                "): run from the show folder (build/show, made by `make show`) or give "
                "--show-dir");
  return true;
}

// The soundtrack from byte `offset` on, decoded exactly as the song clock counts it.
bool DecodeSoundtrack(std::uint32_t offset, const std::string& pcmPath) {
  std::string error;
  std::unique_ptr<Mp3Stream> stream = Mp3Stream::Open("Kelvarin.mp3", &error);
  if (!stream) return Fail("cannot decode Kelvarin.mp3: " + error);
  std::FILE* out = std::fopen(pcmPath.c_str(), "wb");
  if (out == nullptr) return Fail("cannot write the soundtrack to " + pcmPath);
  std::vector<std::uint8_t> buffer(1 << 16);
  std::uint64_t position = 0;
  bool ok = true;
  while (std::size_t got = stream->Read(buffer.data(), buffer.size())) {
    std::size_t skip = 0;
    if (position < offset) skip = static_cast<std::size_t>(std::min<std::uint64_t>(got, offset - position));
    position += got;
    if (got > skip && std::fwrite(buffer.data() + skip, 1, got - skip, out) != got - skip) {
      ok = false;
      break;
    }
  }
  if (std::fclose(out) != 0) ok = false;
  return ok ? true : Fail("cannot write the soundtrack to " + pcmPath);
}

// What the outputs get of each frame: the crop and scale of the options.
FrameImage ShapeFrame(const std::vector<std::uint32_t>& buffer, const CaptureOptions& options) {
  FrameImage image{kBufferWidth, kBufferHeight, buffer};
  if (options.bandOnly) image = CropRows(image, 60, 360);
  if (options.scale > 1)
    image = options.smoothScale ? ScaleSmooth(image, options.scale)
                                : ScaleNearest(image, options.scale);
  return image;
}

struct Outputs {
  const CaptureOptions& options;
  VideoWriter video;
  std::string pcmPath;
  std::size_t nextStill = 0;
  std::uint64_t framesWritten = 0;

  explicit Outputs(const CaptureOptions& o) : options(o) {}
  ~Outputs() {
    if (!pcmPath.empty()) std::remove(pcmPath.c_str());
  }

  bool Open(std::uint64_t firstFrame, int width, int height) {
    if (!options.framesDir.empty()) {
      std::error_code code;
      std::filesystem::create_directories(options.framesDir, code);
      if (code) return Fail("cannot make the folder " + options.framesDir + ": " + code.message());
    }
    if (!options.videoPath.empty()) {
      if (!ProgramOnPath("ffmpeg"))
        return Fail("the video needs the ffmpeg program, which is not installed "
                    "(Debian package ffmpeg); --frames writes PNGs without it");
      char pattern[] = "/tmp/kelvarin-capture-XXXXXX";
      const int fd = mkstemp(pattern);
      if (fd < 0) return Fail("cannot make a temporary file for the soundtrack");
      close(fd);
      pcmPath = pattern;
      if (!DecodeSoundtrack(VirtualStreamBytes(firstFrame, options.fps), pcmPath)) return false;
      std::string error;
      if (!video.Open(options.videoPath, width, height, options.fps, pcmPath, error))
        return Fail(error);
    }
    return true;
  }

  bool WantsRange(std::uint32_t songPos) const {
    return songPos >= options.from && songPos <= options.to &&
           (!options.videoPath.empty() || !options.framesDir.empty());
  }
  bool WantsStill(std::uint32_t songPos) const {
    return nextStill < options.stillMarks.size() && songPos >= options.stillMarks[nextStill];
  }

  bool Write(std::uint32_t songPos, const FrameImage& image) {
    std::string error;
    if (WantsRange(songPos)) {
      if (!options.videoPath.empty() && !video.Write(image, error)) return Fail(error);
      if (!options.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(framesWritten));
        if (!WritePngAtomically(options.framesDir + name, image, error)) return Fail(error);
      }
      ++framesWritten;
    }
    // Several marks may fall on one frame when the song moves more than one unit per frame.
    while (WantsStill(songPos)) {
      const std::string path =
          options.stillPrefix + "-" + std::to_string(options.stillMarks[nextStill]) + ".png";
      if (!WritePngAtomically(path, image, error)) return Fail(error);
      ++nextStill;
    }
    return true;
  }
};

// Single frames are all that is asked for: the run can stop after the last of them.
bool OnlyStills(const CaptureOptions& options) {
  return options.videoPath.empty() && options.framesDir.empty() && !options.nullRun &&
         options.tracePath.empty();
}

// Frames until the show or the range ends: the first frame past the last SongPos wanted.
std::uint64_t ExpectedFrames(const CaptureOptions& options) {
  std::uint32_t last = std::min<std::uint32_t>(options.to, SongEndMark);
  if (OnlyStills(options)) {
    last = 0;
    for (std::uint32_t mark : options.stillMarks) last = std::max(last, mark);
  }
  return FirstFrameAtSongPos(last + 1, options.fps) + 1;
}

void StartHeadlessShow(const CaptureOptions& options) {
  UseHeadlessVideo();
  BASS_SetNoOutput(TRUE);
  D3DForceRasterizer(options.referenceDevice ? D3DRasterizerChoice::Reference
                                             : D3DRasterizerChoice::Fast);
  DemoSettings = DemoSettingsRecord{};
  DemoSettings.fullScreen = true;  // Present shows the whole back buffer
  DemoSettings.bitDepth = 1;       // 32 bpp
  DemoSettings.deviceType = options.referenceDevice ? 2 : 0;
  DemoSettings.noSound = true;
  SetVirtualTickCount(kFirstTick);
  BASS_SetVirtualPosition(0);
}

}  // namespace

int RunCapture(const CaptureOptions& options) {
  if (!CheckShowFolder(options)) return 1;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGPIPE, SIG_IGN);

  const int width = kBufferWidth * options.scale;
  const int height = (options.bandOnly ? 360 : kBufferHeight) * options.scale;
  Outputs outputs(options);
  if (!outputs.Open(FirstFrameAtSongPos(options.from, options.fps), width, height)) return 1;

  StartHeadlessShow(options);
  if (!StartShow(ShowInstance(), SW_SHOWDEFAULT)) {
    outputs.video.Abort();
    return 1;
  }
  StartFrameClock();

  ProgressBar progress(ExpectedFrames(options));
  bool ok = true;
  bool tracing = false;
  std::vector<std::uint32_t> buffer;
  std::uint64_t frame = 0;
  for (;; ++frame) {
    if (interrupted) {
      ok = Fail("interrupted; nothing was left under the output names");
      break;
    }
    SetVirtualTickCount(kFirstTick + VirtualTickOffset(frame, options.fps));
    BASS_SetVirtualPosition(VirtualStreamBytes(frame, options.fps));
    // The trace holds the frames written, each with the complete state before its calls.
    if (!options.tracePath.empty()) {
      const std::uint32_t songPos = VirtualStreamBytes(frame, options.fps) / kBytesPerSongPos;
      const bool written = outputs.WantsRange(songPos) || outputs.WantsStill(songPos) ||
                           (songPos >= options.from && songPos <= options.to &&
                            options.stillMarks.empty());
      if (written && !tracing) {
        std::string error;
        if (!D3DTraceStartFile(Device, options.tracePath, &error)) {
          ok = Fail("cannot write the trace " + options.tracePath + ": " + error);
          break;
        }
        D3DTraceStateAfterEachFrame(Device, true);
        tracing = true;
      }
      if (tracing) D3DTraceSetPaused(Device, !written);
    }
    const bool showGoesOn = RunFrame();
    const std::uint32_t songPos = DemoClock.SongPos;
    if (songPos > options.to) break;

    if (outputs.WantsRange(songPos) || outputs.WantsStill(songPos)) {
      D3DReadBackBuffer(Device, buffer);
      if (!outputs.Write(songPos, ShapeFrame(buffer, options))) {
        ok = false;
        break;
      }
    }
    progress.Update(frame + 1);
    if (OnlyStills(options) && outputs.nextStill == options.stillMarks.size()) break;
    if (!showGoesOn) break;
  }
  if (tracing) D3DTraceStop(Device);
  ShutdownShow();
  ClearVirtualTickCount();
  BASS_ClearVirtualPosition();

  if (!ok) {
    outputs.video.Abort();
    if (tracing) std::remove(options.tracePath.c_str());
    return 1;
  }
  progress.Finish(frame + 1);
  if (outputs.nextStill < options.stillMarks.size())
    Fail("the show ended before SongPos " + std::to_string(options.stillMarks[outputs.nextStill]));
  if (!options.videoPath.empty()) {
    std::string error;
    if (!outputs.video.Finish(error)) {
      Fail(error);
      return 1;
    }
    std::fprintf(stderr, "video written to %s\n", options.videoPath.c_str());
  }
  if (options.nullRun)
    std::printf("%.1f frames per second\n", progress.FramesPerSecond(frame + 1));
  return outputs.nextStill < options.stillMarks.size() ? 1 : 0;
}
