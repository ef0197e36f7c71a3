/*
 * Turns the capture program's command line into CaptureOptions. Each flag is matched in turn, and
 * numeric values are checked against fixed ranges as they are read. Rules between options are
 * checked only after the whole line is read, so the order of flags does not matter for them. Every
 * failure sets error and returns false.
 */
#include "tools/capture/capture_options.h"

#include <charconv>

namespace {

// The whole text must be consumed, so "12x" fails, and empty text fails. from_chars takes no sign
// for an unsigned value, so "-1" fails too. Values above limit fail, e.g. "2000" against a limit
// of 1000.
bool ParseNumber(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty() && value <= limit;
}

bool ParseMarks(const std::string& text, std::vector<std::uint32_t>& marks) {
  std::size_t begin = 0;
  // The test is <= so the piece after the last comma is parsed too. For "100,250", begin goes 0,
  // then 4, then 8, which is past the size of 7, so the loop stops.
  while (begin <= text.size()) {
    std::size_t comma = text.find(',', begin);
    if (comma == std::string::npos) comma = text.size();
    std::uint64_t value = 0;
    // An empty piece fails to parse, so "10,,20" and a trailing comma as in "10," are both
    // rejected.
    if (!ParseNumber(text.substr(begin, comma - begin), 0xFFFFFFFFu, value)) return false;
    // Marks are appended in the order given, so a second --at adds to the first instead of
    // replacing it.
    marks.push_back(static_cast<std::uint32_t>(value));
    begin = comma + 1;
  }
  return !marks.empty();
}

}  // namespace

std::string CaptureUsage() {
  return "usage: kelvarin-capture [options]\n"
         "Runs the show on a virtual clock and records what it shows.\n"
         "outputs (at least one):\n"
         "  --out FILE.mp4         H.264 video with the soundtrack (needs ffmpeg)\n"
         "  --frames DIR           every frame as DIR/frame-NNNNNN.png\n"
         "  --at N[,N...] --png P  single frames P-N.png, the first frame at SongPos >= N\n"
         "  --null                 render every frame, write nothing, print the rate\n"
         "  --trace FILE           the device calls of every frame written\n"
         "options:\n"
         "  --show-dir DIR         the show folder (default: the current folder)\n"
         "  --fps F                frames per second of the virtual clock (default 60)\n"
         "  --from N / --to N      SongPos range written (default: the whole show)\n"
         "  --device ref|hal|gpu   reference or fast rasterizer, or OpenGL offscreen (default hal)\n"
         "  --msaa N               samples per pixel of the GPU device, 1 to 16 (default 1)\n"
         "  --scale K              render natively at K times 640x480, K = 1 to 8 (default 1)\n"
         "  --ssaa N               render N times larger again and average each N x N block\n"
         "                         into one pixel, N = 1 to 4 (default 1)\n"
         "  --band                 only the 640x360 band instead of the whole 640x480\n"
         "  --crf Q                H.264 quality, 0 (lossless) to 51 (default 18)\n"
         "  --preset P             x264 preset, ultrafast to placebo (default superfast)\n"
         "example, a full-HD video of the band: --band --scale 3 --out show-1080p.mp4\n";
}

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                         std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // The next argument is taken as the value, and i moves past it so the loop does not read it as
    // a flag. At the end of argv the error names the flag.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // The value is fetched and parsed, then checked from low to high. For example, "--fps 0" fails
    // because 0 is below 1.
    auto number = [&](std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseNumber(text, high, out) || out < low) {
        error = flag + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + text + "'";
        return false;
      }
      return true;
    };
    std::uint64_t n = 0;
    std::string text;
    // A repeated flag overwrites the earlier value, except --at, which accumulates.
    if (flag == "--out") {
      if (!value(options.videoPath)) return false;
    } else if (flag == "--frames") {
      if (!value(options.framesDir)) return false;
    } else if (flag == "--png") {
      if (!value(options.stillPrefix)) return false;
    } else if (flag == "--trace") {
      if (!value(options.tracePath)) return false;
    } else if (flag == "--show-dir") {
      if (!value(options.showDir)) return false;
    } else if (flag == "--at") {
      if (!value(text)) return false;
      if (!ParseMarks(text, options.stillMarks)) {
        error = "--at needs SongPos values separated by commas, not '" + text + "'";
        return false;
      }
    } else if (flag == "--fps") {
      if (!number(1, 1000, n)) return false;
      options.fps = static_cast<int>(n);
    } else if (flag == "--from") {
      if (!number(0, 0xFFFFFFFFu, n)) return false;
      options.from = static_cast<std::uint32_t>(n);
    } else if (flag == "--to") {
      if (!number(0, 0xFFFFFFFFu, n)) return false;
      options.to = static_cast<std::uint32_t>(n);
    } else if (flag == "--scale") {
      if (!number(1, 8, n)) return false;
      options.scale = static_cast<int>(n);
    } else if (flag == "--device") {
      if (!value(text)) return false;
      if (text != "ref" && text != "hal" && text != "gpu") {
        error = "--device is ref, hal or gpu, not '" + text + "'";
        return false;
      }
      // Both flags are set from the one value, so a later --device replaces an earlier one. "hal"
      // leaves both false.
      options.referenceDevice = text == "ref";
      options.gpuDevice = text == "gpu";
    } else if (flag == "--msaa") {
      if (!number(1, 16, n)) return false;
      options.msaa = static_cast<int>(n);
    } else if (flag == "--ssaa") {
      if (!number(1, 4, n)) return false;
      options.ssaa = static_cast<int>(n);
    } else if (flag == "--crf") {
      if (!number(0, 51, n)) return false;
      options.encoder.crf = static_cast<int>(n);
    } else if (flag == "--preset") {
      if (!value(text)) return false;
      if (!IsEncoderPreset(text)) {
        error = "--preset is an x264 preset (ultrafast, superfast, veryfast, faster, fast, "
                "medium, slow, slower, veryslow, placebo), not '" + text + "'";
        return false;
      }
      options.encoder.preset = text;
    } else if (flag == "--band") {
      options.bandOnly = true;
    } else if (flag == "--null") {
      options.nullRun = true;
    } else {
      error = "unknown option '" + flag + "'";
      return false;
    }
  }
  // --at and --png are only meaningful together. These two checks reject either one given alone.
  if (!options.stillMarks.empty() && options.stillPrefix.empty()) {
    error = "--at needs --png PREFIX for the file names";
    return false;
  }
  if (options.stillMarks.empty() && !options.stillPrefix.empty()) {
    error = "--png needs --at N[,N...] to say which frames";
    return false;
  }
  // Only the width is checked, because 640 is the larger side. For example, --scale 8 with --ssaa
  // 4 renders 640 * 32 = 20480 pixels wide. scale is at most 8 and ssaa at most 4, so the int
  // product cannot overflow.
  if (640u * static_cast<UINT>(options.scale * options.ssaa) > D3DMaxRenderSide) {
    error = "--scale " + std::to_string(options.scale) + " with --ssaa " +
            std::to_string(options.ssaa) + " renders " + std::to_string(640 * options.scale * options.ssaa) +
            " pixels wide; the renderer takes at most " + std::to_string(D3DMaxRenderSide);
    return false;
  }
  // This check runs after the loop, so --msaa may come before --device gpu.
  if (options.msaa > 1 && !options.gpuDevice) {
    error = "--msaa is for --device gpu (the software devices do not multisample; see --ssaa)";
    return false;
  }
  if (options.from > options.to) {
    error = "--from is after --to";
    return false;
  }
  // At least one output is required. --png alone was already rejected above, so stillMarks here
  // always comes with a prefix.
  if (options.videoPath.empty() && options.framesDir.empty() && options.stillMarks.empty() &&
      options.tracePath.empty() && !options.nullRun) {
    error = "nothing to write: give --out, --frames, --at with --png, --trace or --null";
    return false;
  }
  return true;
}
