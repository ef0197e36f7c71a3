#include "tools/capture/capture_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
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
#include "platform/gl/egl_offscreen.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"
#include "tools/capture/frame_image.h"
#include "tools/capture/frame_queue.h"
#include "tools/capture/output_files.h"
#include "tools/capture/progress.h"
#include "tools/capture/virtual_clock.h"
#include "tools/capture/yuv420.h"

namespace {

constexpr int kBufferWidth = 640;
constexpr int kBufferHeight = 480;
constexpr int kBandTop = 60;
constexpr int kBandHeight = 360;
constexpr std::size_t kFramesInFlight = 3;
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

// The outputs, written on the writer thread: each frame is cropped to the band and
// averaged down from its supersampled render, then goes to every output that wants it
// (the video's copy converted to Y'CbCr here, beside the render, not in the encoder).
class Outputs {
 public:
  explicit Outputs(const CaptureOptions& o) : options_(o) {}
  ~Outputs() {
    if (!pcmPath_.empty()) std::remove(pcmPath_.c_str());
  }

  bool Open(std::uint64_t firstFrame, int width, int height) {
    if (!options_.framesDir.empty()) {
      std::error_code code;
      std::filesystem::create_directories(options_.framesDir, code);
      if (code) return Fail("cannot make the folder " + options_.framesDir + ": " + code.message());
    }
    if (!options_.videoPath.empty()) {
      if (!ProgramOnPath("ffmpeg"))
        return Fail("the video needs the ffmpeg program, which is not installed "
                    "(Debian package ffmpeg); --frames writes PNGs without it");
      char pattern[] = "/tmp/kelvarin-capture-XXXXXX";
      const int fd = mkstemp(pattern);
      if (fd < 0) return Fail("cannot make a temporary file for the soundtrack");
      close(fd);
      pcmPath_ = pattern;
      if (!DecodeSoundtrack(VirtualStreamBytes(firstFrame, options_.fps), pcmPath_)) return false;
      std::string error;
      if (!video_.Open(options_.videoPath, width, height, options_.fps, pcmPath_, options_.encoder,
                       error))
        return Fail(error);
    }
    return true;
  }

  // Writer thread: false (with error() set) when an output could not be written.
  bool Write(const CapturedFrame& frame) {
    const int sampled = options_.scale * options_.ssaa;
    FrameView view{frame.pixels.data(), kBufferWidth * sampled, kBufferHeight * sampled};
    if (options_.bandOnly) view = Rows(view, kBandTop * sampled, kBandHeight * sampled);
    if (options_.ssaa > 1) {
      AverageBlocks(view, options_.ssaa, averaged_);
      view = View(averaged_);
    }
    if (frame.inRange) {
      if (!options_.videoPath.empty()) {
        if (!ConvertToYuv420(view, yuv_)) {
          error_ = "cannot convert a " + std::to_string(view.width) + "x" +
                   std::to_string(view.height) + " frame for the video";
          return false;
        }
        if (!video_.Write(yuv_, error_)) return false;
      }
      if (!options_.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(framesWritten_));
        if (!WritePng(options_.framesDir + name, view)) return false;
      }
      ++framesWritten_;
    }
    for (std::uint32_t mark : frame.stills)
      if (!WritePng(options_.stillPrefix + "-" + std::to_string(mark) + ".png", view)) return false;
    return true;
  }

  const std::string& error() const { return error_; }
  // Any thread: what the outputs hold so far.
  std::uint64_t BytesSoFar() const { return video_.BytesSoFar() + pngBytes_.load(); }

  bool FinishVideo() {
    if (options_.videoPath.empty()) return true;
    std::string error;
    if (!video_.Finish(error)) return Fail(error);
    std::fprintf(stderr, "video written to %s\n", options_.videoPath.c_str());
    return true;
  }
  void Abort() { video_.Abort(); }

 private:
  bool WritePng(const std::string& path, FrameView view) {
    if (!WritePngAtomically(path, view, error_)) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) pngBytes_ += static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  const CaptureOptions& options_;
  VideoWriter video_;
  std::string pcmPath_;
  std::uint64_t framesWritten_ = 0;
  FrameImage averaged_;
  Yuv420Image yuv_;
  std::string error_;
  std::atomic<std::uint64_t> pngBytes_{0};
};

// Which frames go where, decided on the render side in frame order.
struct FrameChoice {
  const CaptureOptions& options;
  std::size_t nextStill = 0;

  bool InRange(std::uint32_t songPos) const {
    return songPos >= options.from && songPos <= options.to &&
           (!options.videoPath.empty() || !options.framesDir.empty());
  }
  bool WantsStill(std::uint32_t songPos) const {
    return nextStill < options.stillMarks.size() && songPos >= options.stillMarks[nextStill];
  }
  bool StillsDone() const { return nextStill == options.stillMarks.size(); }
  // Several marks may fall on one frame when the song moves more than one unit per frame.
  void TakeStills(std::uint32_t songPos, std::vector<std::uint32_t>& marks) {
    while (WantsStill(songPos)) marks.push_back(options.stillMarks[nextStill++]);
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

bool StartHeadlessShow(const CaptureOptions& options) {
  UseHeadlessVideo();
  BASS_SetNoOutput(TRUE);
  D3DForceRasterizer(options.referenceDevice ? D3DRasterizerChoice::Reference
                                             : D3DRasterizerChoice::Fast);
  if (options.gpuDevice) {
    std::string error;
    if (!UseOffscreenGpuDevices(options.msaa, error)) return Fail("no GPU device: " + error);
  }
  DemoSettings = DemoSettingsRecord{};
  DemoSettings.fullScreen = true;  // Present shows the whole back buffer
  DemoSettings.bitDepth = 1;       // 32 bpp
  DemoSettings.deviceType = options.referenceDevice ? 2 : 0;
  DemoSettings.noSound = true;
  // The show keeps its 640x480 mode; the device renders it natively at the capture's size.
  D3DSetRenderScale(options.scale * options.ssaa);
  SetVirtualTickCount(kFirstTick);
  BASS_SetVirtualPosition(0);
  return true;
}

}  // namespace

int RunCapture(const CaptureOptions& options) {
  if (!CheckShowFolder(options)) return 1;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGPIPE, SIG_IGN);

  const int width = kBufferWidth * options.scale;
  const int height = (options.bandOnly ? kBandHeight : kBufferHeight) * options.scale;
  Outputs outputs(options);
  if (!outputs.Open(FirstFrameAtSongPos(options.from, options.fps), width, height)) return 1;

  if (!StartHeadlessShow(options) || !StartShow(ShowInstance(), SW_SHOWDEFAULT)) {
    outputs.Abort();
    return 1;
  }
  // Frames are read from the back buffer and nobody sees the window: Present need not copy
  // each one into the window's picture (a per-pixel stretch loop, some 4% of a capture's
  // processor time).
  D3DSetPresentHandler(nullptr, nullptr);
  StartFrameClock();

  // Frames are shaped and written on a thread of their own while the next ones render;
  // a few frames in the queue are enough to smooth out the encoder's uneven pace.
  FrameQueue queue(kFramesInFlight);
  bool writerOk = true;
  std::thread writer([&] {
    CapturedFrame frame;
    while (queue.Take(frame)) {
      if (!outputs.Write(frame)) {
        writerOk = false;
        queue.GiveUp();
        return;
      }
      queue.Return(std::move(frame));
    }
  });

  ProgressBar progress(ExpectedFrames(options));
  FrameChoice choice{options};
  // Frames are read back in two steps: the GPU copies one out while it draws the next, and
  // the copy is taken one frame later. What each pending frame is for waits beside it.
  std::deque<CapturedFrame> pending;
  auto takeOldest = [&]() {
    CapturedFrame captured;
    if (!queue.Acquire(captured)) return false;  // the writer failed; its message follows
    captured.inRange = pending.front().inRange;
    captured.stills = std::move(pending.front().stills);
    pending.pop_front();
    D3DFinishReadBack(Device, captured.pixels);
    queue.Submit(std::move(captured));
    return true;
  };
  bool ok = true;
  bool tracing = false;
  std::uint64_t frame = 0;
  for (;; ++frame) {
    if (interrupted) {
      ok = Fail("interrupted; nothing was left under the output names");
      break;
    }
    SetVirtualTickCount(kFirstTick + VirtualTickOffset(frame, options.fps));
    BASS_SetVirtualPosition(VirtualStreamBytes(frame, options.fps));
    // The SongPos this frame will show.
    const std::uint32_t coming = VirtualStreamBytes(frame, options.fps) / kBytesPerSongPos;
    const bool inRange = coming >= options.from && coming <= options.to;
    // Frames nobody sees run with all their calls but without their pixels.
    const bool seen = choice.InRange(coming) || choice.WantsStill(coming) ||
                      (options.nullRun && inRange);
    D3DSkipDrawing(Device, !seen);
    // The trace holds the frames written, each with the complete state before its calls.
    if (!options.tracePath.empty()) {
      const bool written = choice.InRange(coming) || choice.WantsStill(coming) ||
                           (inRange && options.stillMarks.empty());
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

    if (choice.InRange(songPos) || choice.WantsStill(songPos)) {
      if (pending.size() == 2 && !takeOldest()) {
        ok = false;
        break;
      }
      CapturedFrame& wanted = pending.emplace_back();
      wanted.inRange = choice.InRange(songPos);
      choice.TakeStills(songPos, wanted.stills);
      D3DStartReadBack(Device);
    }
    progress.Update(frame + 1, [&] { return outputs.BytesSoFar(); });
    if (OnlyStills(options) && choice.StillsDone()) break;
    if (!showGoesOn) break;
  }
  while (ok && !pending.empty())
    if (!takeOldest()) ok = false;
  queue.Close();
  writer.join();
  if (!writerOk) ok = Fail(outputs.error());
  if (tracing) D3DTraceStop(Device);
  ShutdownShow();
  ClearVirtualTickCount();
  BASS_ClearVirtualPosition();

  if (!ok) {
    outputs.Abort();
    if (tracing) std::remove(options.tracePath.c_str());
    return 1;
  }
  progress.Finish(frame + 1, outputs.BytesSoFar());
  if (!choice.StillsDone())
    Fail("the show ended before SongPos " + std::to_string(options.stillMarks[choice.nextStill]));
  if (!outputs.FinishVideo()) return 1;
  if (options.nullRun)
    std::printf("%.1f frames per second\n", progress.FramesPerSecond(frame + 1));
  return choice.StillsDone() ? 0 : 1;
}
