// Writing the capture's outputs so that no half-written file ever stands under its final
// name: PNGs are written beside and renamed, the video is encoded by the ffmpeg program
// into a temporary file that is renamed once ffmpeg has finished it. ffmpeg runs in a
// process group of its own, so that Ctrl+C in a terminal (or a signal to the capture's
// group) reaches only the capture, which decides how the video ends; ended by a signal
// before that, the capture takes ffmpeg and the temporary file with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/types.h>

#include "tools/capture/frame_image.h"
#include "tools/capture/yuv420.h"

bool WritePngAtomically(const std::string& path, FrameView image, std::string& error);

// Whether an executable named `program` is on the PATH.
bool ProgramOnPath(const std::string& program);

// The H.264 encoder's trade-off between size, quality and time (x264's CRF and preset).
// superfast at CRF 18 gives the show's pictures a higher PSNR than veryfast at CRF 18 for
// about half the encoder's time; the price is a larger file (some 40 %).
struct EncoderSettings {
  int crf = 18;
  std::string preset = "superfast";
};

// Whether `name` is one of the x264 presets, ultrafast to placebo.
bool IsEncoderPreset(const std::string& name);

class VideoWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts ffmpeg: frames of `width` x `height` (both even) at `fps` arrive on its input
  // already in the video's own form (see yuv420.h), the soundtrack comes from `pcmPath`
  // (16-bit stereo 44.1 kHz, starting with the first frame).
  bool Open(const std::string& path, int width, int height, int fps, const std::string& pcmPath,
            const EncoderSettings& encoder, std::string& error);
  // `image` has the size given to Open.
  bool Write(const Yuv420Image& image, std::string& error);
  // Bytes of the video written so far (ffmpeg writes the file as it goes).
  std::uint64_t BytesSoFar() const;
  // Lets ffmpeg finish and puts the file under its name.
  bool Finish(std::string& error);
  // Stops ffmpeg and removes what it wrote.
  void Abort();
  // Any thread: kills ffmpeg, so that a Write waiting on it fails at once.
  void KillEncoder();

 private:
  std::FILE* pipe_ = nullptr;
  pid_t encoder_ = -1;
  std::string path_;
  std::string partialPath_;
  int partialTicket_ = -1;  // the temporary file, removed if a signal ends the capture
  int encoderTicket_ = -1;  // ffmpeg, killed if a signal ends the capture
};
