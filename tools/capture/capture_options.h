// The capture program's command line: what to write, which frames, at what rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tools/capture/output_files.h"

struct CaptureOptions {
  std::string showDir;            // folder holding Kelvarin.mp3, data and 3d/; empty: here
  std::string videoPath;          // --out: an MP4 with the soundtrack
  std::string framesDir;          // --frames: a PNG per frame
  std::vector<std::uint32_t> stillMarks;  // --at: SongPos values of single frames
  std::string stillPrefix;        // --png: single frames go to PREFIX-N.png
  std::string tracePath;          // --trace: the device calls of the frames written
  int fps = 60;
  std::uint32_t from = 0;         // first SongPos written
  std::uint32_t to = 0xFFFFFFFFu; // last SongPos written (the show ends after 3342 anyway)
  bool referenceDevice = false;   // --device ref|hal|gpu
  bool gpuDevice = false;         // --device gpu: OpenGL offscreen through EGL
  int msaa = 1;                   // --msaa N: samples per pixel on the GPU
  int scale = 1;                  // render scale: 640K x 480K, rendered natively
  int ssaa = 1;                   // rendered N times larger again, N x N averaged into one
  EncoderSettings encoder;        // --crf, --preset
  bool bandOnly = false;          // --band: only the 640x360 band, not the whole buffer
  bool nullRun = false;           // --null: render, write nothing, report the rate
};

// False with `error` set when the command line is not usable.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error);

std::string CaptureUsage();
