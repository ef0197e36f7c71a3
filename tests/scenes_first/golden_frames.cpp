/*
 * Runs the real show on a virtual clock and compares chosen frames with stored PNG pictures by
 * PSNR. GoldenRun makes the device, banks and timeline the way start-up does, and tears them down
 * in reverse. CheckGoldenFrames then steps frames from 0 until SongPos reaches the end. Each frame
 * first sends the update commands owed for the elapsed milliseconds, then renders every timeline
 * row that is active. Only frames that take a golden picture are drawn at full size and read back.
 * Each such picture is then either written as the new stored picture or scored against the stored
 * one.
 */
#include "tests/scenes_first/golden_frames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/timeline.h"
#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/d3d8/png_io.h"
#include "platform/d3dx8/d3dx8.h"
#include "tools/capture/frame_image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 20;
constexpr int kBandTop = 60;
constexpr int kBandHeight = 360;
constexpr int kWidth = 640;

// Computed from the frame number each time, so rounding never accumulates: frame 1 gives
// 8820/10000 = 0, frame 2 gives 1, and frame 20 gives 176400/10000 = 17.
std::uint32_t SongPosOfFrame(std::uint64_t frame) {
  return static_cast<std::uint32_t>(frame * 176400 / kFramesPerSecond / 10000);
}

// 50 milliseconds per frame: frame 3 starts at tick 150.
std::uint32_t TickOfFrame(std::uint64_t frame) {
  return static_cast<std::uint32_t>(frame * 1000 / kFramesPerSecond);
}

// The mean squared difference of the channels of two pictures.
double MeanSquaredError(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  double sum = 0.0;
  // Only the low three bytes are compared, so the top byte of each pixel never counts; `b` must be
  // at least as long as `a`, which the caller ensures by checking the stored size first.
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const double d = static_cast<double>((a[i] >> shift) & 0xFF) -
                       static_cast<double>((b[i] >> shift) & 0xFF);
      sum += d * d;
    }
  return sum / static_cast<double>(a.size() * 3);
}

double Psnr(double mse) {
  // Identical pictures score infinity and pass any threshold.
  if (mse == 0.0) return INFINITY;
  // For example, mse 6.5 gives 10 * log10(65025 / 6.5) ≈ 40.0, the default threshold.
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The device, banks and timeline of a golden run, made as start-up makes them.
class GoldenRun {
 public:
  explicit GoldenRun(const GoldenRender& render) : render_(render) {}

  bool Open(const std::string& showDir) {
    // Asset loading after this point resolves its paths relative to the show folder.
    if (chdir(showDir.c_str()) != 0) return false;

    D3DSetRenderScale(render_.scale);
    Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (Direct3D == nullptr) return false;
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = 480;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24X8;
    const HRESULT created = Direct3D->CreateDevice(
        D3DADAPTER_DEFAULT, render_.device, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
        &Device);
    // The scale applies only to this device creation and is put back to 1 whether or not creation
    // succeeded.
    D3DSetRenderScale(1);
    if (created != D3D_OK) return false;
    if (!ShowLoadingScreen() || !LoadTextureBank() || !LoadMeshBank()) return false;
    FillTimeline();
    for (TimelineEntry& row : Timeline) row.scene(SceneInit);
    // Set only after every row got its init command, so the destructor sends shutdown only to
    // scenes that were started.
    scenesStarted_ = true;
    return true;
  }

  // Releases whatever Open made, however far it got.
  ~GoldenRun() {
    if (scenesStarted_)
      for (int row = TimelineRows - 1; row >= 0; --row) Timeline[row].scene(SceneShutdown);
    ReleaseMeshBank();
    ReleaseTextureBank();
    ReleaseLoadingScreen();
    if (Device) Device->Release();
    // Device and Direct3D are shared globals, so they are reset for the next run.
    Device = nullptr;
    if (Direct3D) Direct3D->Release();
    Direct3D = nullptr;
  }

  // One frame of the loop: the updates owed to the rows that rendered last frame, the
  // clear, and the render pass in table order.
  void RunFrame(std::uint64_t frame, bool full) {
    const std::uint32_t songPos = SongPosOfFrame(frame);
    DemoClock.SongPos = songPos;
    // Frame 0 sends no updates. After that, every millisecond between the two frames' ticks (50 of
    // them) goes to each row that rendered in the previous frame. A row that starts rendering in
    // frame N therefore gets its first updates before frame N+1.
    if (frame > 0) {
      for (std::uint32_t ms = TickOfFrame(frame - 1); ms < TickOfFrame(frame); ++ms)
        for (TimelineEntry& row : Timeline)
          if (row.active) row.scene(SceneUpdate);
    }
    // Frames nobody looks at are drawn into one pixel: the scenes never set the viewport,
    // so their state and device calls stay exactly those of the full frame.
    const D3DVIEWPORT8 band{0, kBandTop, kWidth, kBandHeight, 0.0f, 1.0f};
    const D3DVIEWPORT8 pixel{0, kBandTop, 1, 1, 0.0f, 1.0f};
    Device->SetViewport(full ? &band : &pixel);
    // Between SongPos 516 and 1034 inclusive the target is cleared to white, otherwise to black.
    const bool white = songPos >= 516 && songPos <= 1034;
    Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                  white ? 0xFFFFFFFFu : 0xFF000000u, 1.0f, 0);
    Device->BeginScene();
    for (TimelineEntry& row : Timeline) {
      // The window is half-open, so a row is not drawn at its end SongPos. This flag also selects
      // the rows that receive the next frame's updates.
      row.active = row.start <= songPos && songPos < row.end;
      if (row.active) row.scene(SceneRender);
    }
    Device->EndScene();
  }

  // The band at 640x360, averaged back from the render scale.
  std::vector<std::uint32_t> Band() {
    const int k = render_.scale;
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(D3DReadBackBuffer(Device, pixels));
    // At scale 3, for example, the buffer is 1920x1440 and the band is rows 180 to 1259.
    const FrameView band = Rows(FrameView{pixels.data(), kWidth * k, 480 * k}, kBandTop * k,
                                kBandHeight * k);
    FrameImage averaged;
    if (k == 1) averaged.pixels.assign(band.pixels, band.pixels + kWidth * kBandHeight);
    else AverageBlocks(band, k, averaged);
    return averaged.pixels;
  }

 private:
  GoldenRender render_;
  bool scenesStarted_ = false;
};

}  // namespace

void CheckGoldenFrames(std::span<const GoldenFrame> frames, std::uint32_t endSongPos,
                       const std::string& set, const GoldenRender& render) {
  // The environment variable takes precedence over the build's show folder.
  const char* override = std::getenv("KELVARIN_GOLDEN_SHOW_DIR");
  const std::string showDir = override ? override : KELVARIN_BUILD_DIR "/show";
  if (!fs::exists(fs::path(showDir) / "data") || !fs::exists(fs::path(showDir) / "3d"))
    GTEST_SKIP() << "no generated content in " << showDir;
  GoldenRun run(render);
  ASSERT_TRUE(run.Open(showDir)) << "cannot start the show from " << showDir;
  // Scaled runs never rewrite the stored pictures; they only compare.
  const bool update = std::getenv("KELVARIN_UPDATE_GOLDEN") != nullptr && render.scale == 1;
  const fs::path stored = fs::path(KELVARIN_FIXTURE_DIR) / "golden" / set;
  const std::string scaled = render.scale == 1 ? "" : "-x" + std::to_string(render.scale);
  const fs::path actual = fs::path(KELVARIN_BUILD_DIR) / ("golden-" + set + scaled + "-actual");
  fs::create_directories(update ? stored : actual);

  // Each golden frame is taken once, at the first frame whose SongPos has reached its own. Several
  // can fall due in one frame, and the list need not be sorted. One due at or past endSongPos is
  // never checked.
  std::vector<bool> taken(frames.size(), false);
  double totalError = 0.0;
  int compared = 0;
  for (std::uint64_t frame = 0; SongPosOfFrame(frame) < endSongPos; ++frame) {
    const std::uint32_t songPos = SongPosOfFrame(frame);
    std::vector<std::size_t> wanted;
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (!taken[i] && songPos >= frames[i].songPos) wanted.push_back(i);
    // Frames that take no picture are still run, so updates and scene state advance exactly as in
    // the full show.
    run.RunFrame(frame, !wanted.empty());
    if (wanted.empty()) continue;

    const std::vector<std::uint32_t> band = run.Band();
    for (std::size_t i : wanted) {
      taken[i] = true;
      const std::string file = std::string(frames[i].name) + ".png";
      SCOPED_TRACE(file + " at SongPos " + std::to_string(songPos));
      std::string error;
      if (update) {
        EXPECT_TRUE(WritePng((stored / file).string(), band.data(), kWidth, kBandHeight, false,
                             &error))
            << error;
        // Writing replaces comparing, so `compared` stays 0 and the set check is skipped.
        continue;
      }
      std::vector<std::uint32_t> expected;
      int width = 0;
      int height = 0;
      ASSERT_TRUE(ReadPng((stored / file).string(), expected, width, height, &error)) << error;
      ASSERT_EQ(width, kWidth);
      ASSERT_EQ(height, kBandHeight);
      const double mse = MeanSquaredError(band, expected);
      totalError += mse;
      ++compared;
      const double psnr = Psnr(mse);
      // Only a failing picture is written out for inspection.
      if (psnr < render.minPsnr)
        WritePng((actual / file).string(), band.data(), kWidth, kBandHeight, false, nullptr);
      EXPECT_GE(psnr, render.minPsnr) << "the frame as drawn is in " << actual;
    }
  }
  if (compared > 0) {
    // The set score is the PSNR of the mean squared error over all compared frames, not a mean of
    // per-frame PSNRs.
    EXPECT_GE(Psnr(totalError / compared), render.minSetPsnr) << "over the whole set";
  }
}
