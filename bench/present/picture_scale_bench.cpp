// Speed of scaling the show's 640x480 picture for a window without a graphics processor:
// to 1440x1080 (a 1920x1080 screen) and 2880x2160 (3840x2160), by the fast scaler on one
// and two threads and by the reference. Arguments: target height, threads (0: reference).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/win32/picture_scaler.h"

namespace {

void BM_ScalePicture(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0)), width = height * 4 / 3;
  const int threads = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> picture(640 * 480);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  const PictureView from{picture.data(), 640, 480, 640};
  const PictureTarget to{out.data(), width, height, width};
  PictureScaler scaler(threads > 0 ? threads : 1);
  for (auto _ : state) {
    if (threads > 0)
      scaler.Scale(from, to);
    else
      ScalePictureReference(from, to);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

}  // namespace

BENCHMARK(BM_ScalePicture)
    ->ArgNames({"height", "threads"})
    ->Args({1080, 0})
    ->Args({1080, 1})
    ->Args({1080, 2})
    ->Args({2160, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
