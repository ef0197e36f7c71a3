// kelvarin-replay TRACE --device ref|hal [--out PREFIX] [--threads N]
// Replays a call trace on the reference or the fast rasterizer. With --out, writes each
// presented back buffer as PREFIX-NNNN.png; without, prints the frames per second of the
// rendering alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/png_io.h"
#include "tools/replay/trace_player.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kelvarin-replay TRACE --device ref|hal [--out PREFIX] [--threads N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string trace, device, out;
  int threads = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else if (arg == "--out" && i + 1 < argc) out = argv[++i];
    else if (arg == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
    else if (!arg.empty() && arg[0] != '-' && trace.empty()) trace = arg;
    else return Usage();
  }
  if (trace.empty() || (device != "ref" && device != "hal") || threads < 0) return Usage();
  D3DSetRasterThreads(threads);

  TracePlayer player;
  std::string error;
  if (!player.Load(trace, device == "ref" ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL, error)) {
    std::fprintf(stderr, "kelvarin-replay: %s\n", error.c_str());
    return 1;
  }
  TracePlayer::PresentCallback write;
  if (!out.empty())
    write = [&out, &player](int frame, IDirect3DDevice8* d) {
      std::vector<std::uint32_t> pixels;
      if (!D3DReadBackBuffer(d, pixels)) return false;
      char name[32];
      std::snprintf(name, sizeof name, "-%04d.png", frame);
      std::string why;
      const int width = player.width(), height = static_cast<int>(pixels.size()) / width;
      if (!WritePng(out + name, pixels.data(), width, height, false, &why)) {
        std::fprintf(stderr, "kelvarin-replay: %s\n", why.c_str());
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
  if (out.empty())
    std::printf("%d frames in %.3f s of rendering: %.1f frames per second\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0);
  return 0;
}
