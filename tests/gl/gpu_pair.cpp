/*
 * Supports tests that run the same calls on a reference (REF) and a GPU (HAL) device and compare
 * what they draw. DevicePair builds two fixtures from one set of options that differ only in
 * device type. Both draws on the reference first, then on the GPU. Compare scores two pictures by
 * PSNR and by the share of pixels within a tolerance. WriteFailedPair saves both pictures and an
 * amplified difference as PNGs under the build folder.
 */
#include "tests/gl/gpu_pair.h"

#include <cmath>
#include <filesystem>

#include "platform/d3d8/png_io.h"
#include "platform/gl/egl_offscreen.h"

bool GpuAvailable(std::string& why, int msaa) { return UseOffscreenGpuDevices(msaa, why); }

PictureDifference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                          int tolerance) {
  PictureDifference d;
  // Unequal or empty pictures return the defaults (psnr 0, withinTolerance 0), so any threshold
  // check fails.
  if (a.size() != b.size() || a.empty()) return d;
  double squares = 0.0;
  std::size_t close = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int worst = 0;
    // Only the three low bytes count; the top byte of each pixel is ignored.
    for (int shift : {0, 8, 16}) {
      const int delta = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      squares += static_cast<double>(delta) * delta;
      worst = std::max(worst, std::abs(delta));
    }
    d.largest = std::max(d.largest, worst);
    if (worst <= tolerance) ++close;
  }
  // The mean runs over all channel samples. Example: one pixel with channel deltas 3, 0, 0 gives
  // squares 9, mse 3 and psnr 10·log10(65025/3) ≈ 43.4 dB.
  const double mse = squares / (3.0 * static_cast<double>(a.size()));
  d.psnr = mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
  d.withinTolerance = static_cast<double>(close) / static_cast<double>(a.size());
  return d;
}

namespace {
DeviceOptions WithType(DeviceOptions o, D3DDEVTYPE type) {
  o.type = type;
  return o;
}
}  // namespace

DevicePair::DevicePair(DeviceOptions options)
    : reference(WithType(options, D3DDEVTYPE_REF)), gpu(WithType(options, D3DDEVTYPE_HAL)) {}

void DevicePair::Both(const std::function<void(RenderFixture&)>& draw) {
  draw(reference);
  draw(gpu);
}

void WriteFailedPair(const std::string& name, const std::vector<std::uint32_t>& reference,
                     const std::vector<std::uint32_t>& gpu, int width) {
  const std::filesystem::path folder = std::filesystem::path(KELVARIN_BUILD_DIR) / "gl-actual";
  std::filesystem::create_directories(folder);
  // Integer division: a trailing partial row is left out of the PNGs.
  const int height = static_cast<int>(reference.size()) / width;
  std::vector<std::uint32_t> difference(reference.size());
  for (std::size_t i = 0; i < reference.size() && i < gpu.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int delta = std::abs(static_cast<int>((reference[i] >> shift) & 0xFF) - static_cast<int>((gpu[i] >> shift) & 0xFF));
      // Each channel difference is multiplied by 16 and capped at 255, so a difference of 1 shows
      // as 16 and 16 or more as full brightness. Pixels past the shorter picture stay black.
      difference[i] |= static_cast<std::uint32_t>(std::min(255, delta * 16)) << shift;
    }
  WritePng((folder / (name + "-reference.png")).string(), reference.data(), width, height, false, nullptr);
  WritePng((folder / (name + "-gpu.png")).string(), gpu.data(), width, height, false, nullptr);
  WritePng((folder / (name + "-difference.png")).string(), difference.data(), width, height, false, nullptr);
}
