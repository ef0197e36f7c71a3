// The show's own frames through the GPU back end against the reference rasterizer: the
// capture program records the device calls of chosen frames (every section of the show,
// the white section among them) into a trace, which is replayed on both devices.
// Agreement: each frame at least 45 dB PSNR and 99 % of its pixels within 3 levels per
// channel. The GPU filters textures with its own weight precision (llvmpipe: 8 bits) and
// interpolates with its own rounding, so the odd pixel of a texel edge or silhouette may
// land on the neighbouring texel or triangle; a wrong state or equation shows as whole
// areas tens of levels off. At render scale 3 the GPU frames averaged 3 x 3 must stay
// within 30 dB of the 1x reference over the set, and 25 dB each: a finer picture is not
// the same picture, and the tunnel's fine stripes (SongPos 665, 800) come to 29.3 dB on
// the fast software rasterizer at scale 3 as well, as in the golden frames' scaled runs.
// Needs the generated content (the build's show folder or $KELVARIN_GOLDEN_SHOW_DIR);
// skipped without it, or without an OpenGL 3.3 context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/gl/gpu_pair.h"
#include "tools/capture/frame_image.h"
#include "tools/replay/trace_player.h"

namespace fs = std::filesystem;

namespace {

// SongPos of the frames, by section: none a white flash or a fade to black.
constexpr std::uint32_t kFrames[] = {
    60,   150,  250,                         // spotlit sphere layers
    330,  400,  470,                         // banners over spheres
    530,  555,  665,  800,                   // speeder tunnel (white section)
    600,  720,  900,  1000,                  // rotating source (white section)
    1060, 1120, 1200, 1280,                  // ring column and glowing sphere
    1330, 1380, 1450, 1590,                  // nested glowing spheres
    1650, 1740, 1950, 2150,                  // cyborg under lights
    1800, 1850, 1885,                        // spinning shape
    2300, 2350, 2390,                        // spotlit model
    2450, 2590, 2850, 3160, 3240, 3270,      // closing carousel
    2650, 2700, 2790,                        // model trio
};

std::string ShowDir() {
  const char* override = std::getenv("KELVARIN_GOLDEN_SHOW_DIR");
  return override ? override : KELVARIN_BUILD_DIR "/show";
}

// The trace holds the frames in the order the show reaches them.
std::vector<std::uint32_t> FramesInShowOrder() {
  std::vector<std::uint32_t> order(std::begin(kFrames), std::end(kFrames));
  std::sort(order.begin(), order.end());
  return order;
}

// Records the trace of kFrames with the capture program; empty when it fails.
std::string RecordTrace(const fs::path& folder) {
  fs::create_directories(folder);
  std::string marks;
  for (std::uint32_t f : FramesInShowOrder()) marks += (marks.empty() ? "" : ",") + std::to_string(f);
  const fs::path trace = folder / "frames.ktrace";
  const std::string command = std::string("'") + KELVARIN_CAPTURE_PROGRAM + "' --show-dir '" + ShowDir() +
                              "' --fps 20 --at " + marks + " --png '" + (folder / "hal").string() +
                              "' --trace '" + trace.string() + "' > '" + (folder / "capture.log").string() +
                              "' 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  return trace.string();
}

// Every presented frame of the trace on a device of `type`.
std::vector<std::vector<std::uint32_t>> Replay(const std::string& trace, D3DDEVTYPE type, std::string& error) {
  std::vector<std::vector<std::uint32_t>> frames;
  TracePlayer player;
  if (!player.Load(trace, type, error)) return frames;
  double seconds = 0.0;
  int count = 0;
  player.Run(
      [&frames](int, IDirect3DDevice8* device) {
        frames.emplace_back();
        return D3DReadBackBuffer(device, frames.back());
      },
      seconds, count, error);
  return frames;
}

class ShowFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(fs::path(ShowDir()) / "data") || !fs::exists(fs::path(ShowDir()) / "3d")) {
      skipReason_ = "no generated content in " + ShowDir();
      return;
    }
    std::string why;
    if (!GpuAvailable(why)) {
      skipReason_ = "no OpenGL 3.3 through EGL: " + why;
      return;
    }
    trace_ = RecordTrace(fs::path(KELVARIN_BUILD_DIR) / "gl-show-frames");
    if (trace_.empty()) return;
    std::string error;
    reference_ = Replay(trace_, D3DDEVTYPE_REF, error);
    if (!error.empty()) trace_.clear();
  }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    ASSERT_FALSE(trace_.empty()) << "the capture program could not record the frames (see "
                                 << KELVARIN_BUILD_DIR << "/gl-show-frames/capture.log)";
    ASSERT_EQ(reference_.size(), std::size(kFrames));
  }

  static inline std::string skipReason_;
  static inline std::string trace_;
  static inline std::vector<std::vector<std::uint32_t>> reference_;
};

TEST_F(ShowFrames, GpuAgreesWithTheReference) {
  std::string error;
  const auto gpu = Replay(trace_, D3DDEVTYPE_HAL, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(gpu.size(), reference_.size());
  const std::vector<std::uint32_t> order = FramesInShowOrder();
  for (std::size_t i = 0; i < gpu.size(); ++i) {
    SCOPED_TRACE("SongPos " + std::to_string(order[i]));
    const PictureDifference d = Compare(reference_[i], gpu[i], 3);
    if (d.psnr < 45.0 || d.withinTolerance < 0.99)
      WriteFailedPair("show-" + std::to_string(order[i]), reference_[i], gpu[i], 640);
    EXPECT_GE(d.psnr, 45.0);
    EXPECT_GE(d.withinTolerance, 0.99) << "largest difference " << d.largest;
  }
}

TEST_F(ShowFrames, ScaledGpuFramesAverageToTheReference) {
  constexpr int kScale = 3;
  D3DSetRenderScale(kScale);
  std::string error;
  const auto gpu = Replay(trace_, D3DDEVTYPE_HAL, error);
  D3DSetRenderScale(1);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(gpu.size(), reference_.size());
  const std::vector<std::uint32_t> order = FramesInShowOrder();
  double squaredErrorSum = 0.0;
  for (std::size_t i = 0; i < gpu.size(); ++i) {
    SCOPED_TRACE("SongPos " + std::to_string(order[i]));
    FrameImage averaged;
    AverageBlocks(FrameView{gpu[i].data(), 640 * kScale, 480 * kScale}, kScale, averaged);
    const PictureDifference d = Compare(reference_[i], averaged.pixels, 3);
    if (d.psnr < 25.0) WriteFailedPair("show-x3-" + std::to_string(order[i]), reference_[i], averaged.pixels, 640);
    EXPECT_GE(d.psnr, 25.0);
    squaredErrorSum += 255.0 * 255.0 / std::pow(10.0, d.psnr / 10.0);
  }
  const double setPsnr = 10.0 * std::log10(255.0 * 255.0 / (squaredErrorSum / static_cast<double>(gpu.size())));
  EXPECT_GE(setPsnr, 30.0) << "over the whole set";
}

}  // namespace
