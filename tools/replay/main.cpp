// kelvarin-replay TRACE --device ref|hal|gpu [--out PREFIX] [--threads N] [--msaa N]
// Replays a call trace on the reference or the fast rasterizer, or on the GPU offscreen.
// With --out, writes each presented back buffer as PREFIX-NNNN.png; without, prints the
// frames per second of the rendering alone (on the GPU: until its last frame is finished).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d8/png_io.h"
#include "platform/gl/egl_offscreen.h"
#include "tools/cli/standard_options.h"
#include "tools/replay/trace_player.h"

namespace {

// The usage text handed to AnswerHelpOrVersion and to every UsageError call below.
constexpr ProgramText kProgram{
    "kelvarin-replay",
    "usage: kelvarin-replay TRACE --device ref|hal|gpu [--out PREFIX] [--threads N] [--msaa N]\n"
    "Replays a call trace on the reference (ref) or the fast (hal) rasterizer, or on the\n"
    "GPU through OpenGL offscreen (gpu).\n"
    "  --out PREFIX   each presented frame as PREFIX-NNNN.png; without it, the rate is printed\n"
    "  --threads N    threads of the fast rasterizer (default 0: one per core, at most 2)\n"
    "  --msaa N       samples per pixel on the GPU, 1 to 16 (default 1)\n"};

// A whole number from `low` to `high`, or nothing.
bool ParseCount(const std::string& value, int low, int high, int& out) {
  const char* end = value.data() + value.size();
  // from_chars must consume the whole string, so "8x" stops at 'x' and fails, and a leading '+' or
  // space is rejected; a parsed value outside low..high also fails, e.g. "-1" for --threads.
  const auto [stop, failure] = std::from_chars(value.data(), end, out);
  return failure == std::errc() && stop == end && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  std::string trace, device, out;
  int threads = 0;
  int msaa = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--device" || arg == "--out" || arg == "--threads" || arg == "--msaa") {
      if (i + 1 >= argc) return UsageError(kProgram, arg + " needs a value");
      // The pre-increment consumes the value, so it is never also read as the trace name.
      const std::string value = argv[++i];
      if (arg == "--device") {
        device = value;
      } else if (arg == "--out") {
        out = value;
      } else if (arg == "--msaa") {
        if (!ParseCount(value, 1, 16, msaa))
          return UsageError(kProgram, "--msaa needs a whole number from 1 to 16, not '" + value + "'");
      } else if (!ParseCount(value, 0, 1 << 20, threads)) {
        return UsageError(kProgram, "--threads needs a whole number of at least 0, not '" + value + "'");
      }
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return UsageError(kProgram, "unknown option '" + arg + "'");
    } else if (trace.empty()) {
      trace = arg;
    } else {
      return UsageError(kProgram, "one trace only, not also '" + arg + "'");
    }
  }
  // The device and option checks come after the loop, so options may appear before or after the
  // trace.
  if (trace.empty()) return UsageError(kProgram, "needs a trace file");
  if (device != "ref" && device != "hal" && device != "gpu")
    return UsageError(kProgram, "--device is ref, hal or gpu");
  // msaa defaults to 1, so an explicit "--msaa 1" is accepted with any device.
  if (msaa > 1 && device != "gpu") return UsageError(kProgram, "--msaa is for --device gpu");
  D3DSetRasterThreads(threads);
  std::string error;
  // This must run before player.Load, which creates the device.
  if (device == "gpu" && !UseOffscreenGpuDevices(msaa, error)) {
    std::fprintf(stderr, "kelvarin-replay: no GPU device: %s\n", error.c_str());
    return 1;
  }

  TracePlayer player;
  // Both hal and gpu pass D3DDEVTYPE_HAL; only ref selects the reference rasterizer.
  if (!player.Load(trace, device == "ref" ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL, error)) {
    std::fprintf(stderr, "kelvarin-replay: %s\n", error.c_str());
    return 1;
  }
  // Left empty without --out, and Run then skips the callback.
  TracePlayer::PresentCallback write;
  if (!out.empty())
    write = [&out, &player](int frame, IDirect3DDevice8* d) {
      std::vector<std::uint32_t> pixels;
      if (!D3DReadBackBuffer(d, pixels)) return false;
      char name[32];
      // Frame 7 with prefix "shots" gives "shots-0007.png"; frames from 10000 on get more digits,
      // which the 32-byte buffer holds.
      std::snprintf(name, sizeof name, "-%04d.png", frame);
      std::string why;
      // The height comes from the pixel count, e.g. 307200 pixels at width 640 give 480 rows.
      const int width = player.width(), height = static_cast<int>(pixels.size()) / width;
      if (!WritePng(out + name, pixels.data(), width, height, false, &why)) {
        std::fprintf(stderr, "kelvarin-replay: %s\n", why.c_str());
        // A false return makes Run stop and report that this frame could not be written.
        return false;
      }
      return true;
    };
  double seconds = 0.0;
  int frames = 0;
  if (!player.Run(write, seconds, frames, error)) {
    std::fprintf(stderr, "kelvarin-replay: %s\n", error.c_str());
    return 1;
  }
  if (device == "gpu" && out.empty()) {
    // The GPU may still be drawing: the rate counts until its last frame is done.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> last;
    // The pixels are discarded and the result ignored; only the time the readback takes is added.
    D3DReadBackBuffer(player.device(), last);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (out.empty())
    std::printf("%d frames in %.3f s of rendering: %.1f frames per second\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0);
  return 0;
}
