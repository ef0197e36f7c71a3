#include "app/demo_main.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/error_report.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "app/timeline.h"
#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "audio/music.h"
#include "gfx/device.h"
#include "gfx/init_device.h"
#include "platform/bass/bass.h"
#include "platform/d3d8/trace.h"
#include "platform/win32/win32.h"

const RECT LetterboxRect = {0, 60, 640, 420};

namespace {

constexpr DWORD kPositionError = 0xFFFFFFFFu;

std::uint64_t MonotonicNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void SendToEveryRow(std::int32_t command) {
  for (int i = 0; i < TimelineRows; ++i) Timeline[i].scene(command);
}

// Which rasterizer drew the frames, at what size, and how they reached the screen.
std::string DescribeRenderer() {
  std::string drawer = GpuDeviceDescription();
  if (drawer.empty())
    drawer = DemoSettings.deviceType == 2 ? "reference rasterizer at 640x480"
                                          : "fast software rasterizer at 640x480";
  return drawer + "; " + DescribeWindowPresentation(MainWindow);
}

void StartPlayback() {
  BASS_Start();
  if (!BASS_StreamPlay(MusicStream, FALSE, 0)) {
    // A full-screen window would hide the box and the program would look hung.
    CloseWindow(MainWindow);
    ReportError("Can't play stream");
    ShowWindow(MainWindow, SW_SHOW);
    SetWindowFullscreen(MainWindow, DemoSettings.fullScreen);
  }
}

}  // namespace

bool StartShow(HINSTANCE instance, int showCommand) {
  return BeginShow(instance, showCommand) && FinishShow();
}

bool BeginShow(HINSTANCE instance, int showCommand) {
  DemoSettings.bitDepth = DemoSettings.bitDepth == 0 ? 16 : 32;
  if (!CreateMainWindow(instance)) return false;
  if (!InitMusic("Kelvarin.mp3")) {
    BASS_Free();  // the library may be up even though the stream is not
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    return false;
  }
  if (FAILED(InitDevice(MainWindow, DemoSettings.deviceType, DemoSettings.fullScreen, 640, 480,
                        DemoSettings.bitDepth))) {
    FatalError("Failed to initialize Direct3D");
    return false;
  }
  ShowWindow(MainWindow, showCommand);
  UpdateWindow(MainWindow);
  ShowCursor(FALSE);
  FillTimeline();
  if (!ShowLoadingScreen()) {
    // Without the shared matrix stack no scene can place anything.
    ReleaseMeshBank();
    ReleaseTextureBank();
    ReleaseLoadingScreen();
    FatalError("Failed to create the matrix stack");
    return false;
  }
  return true;
}

bool FinishShow() {
  if (!LoadTextureBank()) {
    // The loading screen's mesh and matrix stack go too, so nothing outlives the failure.
    ReleaseMeshBank();
    ReleaseTextureBank();
    ReleaseLoadingScreen();
    FatalError("Failed to load textures");
    return false;
  }
  if (!LoadMeshBank()) {
    ReleaseMeshBank();
    ReleaseTextureBank();
    ReleaseLoadingScreen();
    FatalError("Failed to load meshes");
    return false;
  }
  // Still behind the loading picture: the GPU compiles the show's shaders now, not in the
  // middle of it.
  D3DPrepareDrawing(Device);
  SendToEveryRow(SceneInit);
  StartPlayback();
  return true;
}

void StartFrameClock() {
  DemoClock.startTick = GetTickCount();
  DemoClock.elapsedMs = GetTickCount() - DemoClock.startTick;
}

bool RunFrame(FrameTiming* timing) {
  if (timing) timing->startNs = MonotonicNs();
  // Unsigned 32-bit arithmetic keeps the differences right across a wrap of the tick.
  std::uint32_t now = GetTickCount() - DemoClock.startTick;
  DemoClock.stepsPending = now - DemoClock.elapsedMs;
  DemoClock.elapsedMs = now;

  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  // An error answer keeps the last position rather than jumping the show to its end.
  DWORD position = BASS_ChannelGetPosition(MusicStream);
  if (position != kPositionError) DemoClock.SongPos = position / 10000;
  if (DemoClock.SongPos > SongEndMark) KeyState[VK_ESCAPE] = 1;
  // A stream that will not advance any more (song shorter than the end mark, file cut
  // short, playback never started) ends the show as the end mark would.
  if (BASS_ChannelIsActive(MusicStream) == BASS_ACTIVE_STOPPED) KeyState[VK_ESCAPE] = 1;
  D3DTraceFrame(Device, DemoClock.SongPos);

  // Every elapsed millisecond is caught up, however many: the animation keeps its pace.
  while (DemoClock.stepsPending != 0) {
    for (int i = 0; i < TimelineRows; ++i)
      if (Timeline[i].active) Timeline[i].scene(SceneUpdate);
    --DemoClock.stepsPending;
  }

  bool whiteSection = DemoClock.SongPos >= 516 && DemoClock.SongPos <= 1034;
  Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                whiteSection ? 0xFFFFFFFFu : 0xFF000000u, 1.0f, 0);
  Device->BeginScene();
  for (int i = 0; i < TimelineRows; ++i) {
    TimelineEntry& row = Timeline[i];
    row.active = row.start <= DemoClock.SongPos && DemoClock.SongPos < row.end;
    if (row.active) row.scene(SceneRender);
  }
  Device->EndScene();
  if (timing) timing->presentNs = MonotonicNs();
  if (DemoSettings.fullScreen)
    Device->Present(nullptr, nullptr, nullptr, nullptr);
  else
    Device->Present(&LetterboxRect, &LetterboxRect, nullptr, nullptr);
  if (timing) {
    timing->shownNs = MonotonicNs();
    timing->waitNs = GetLastPresentWaitNs(MainWindow);
  }

  return KeyState[VK_ESCAPE] == 0;
}

void ShutdownShow() {
  BASS_Stop();
  BASS_Free();
  for (int i = TimelineRows - 1; i >= 0; --i) Timeline[i].scene(SceneShutdown);
  ReleaseMeshBank();
  ReleaseTextureBank();
  ReleaseLoadingScreen();
  ReleaseDevice();
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
}

int DemoMain(HINSTANCE instance, int showCommand) {
  SetupDialog(instance);
  if (!DemoSettings.run) return 0;
  if (!StartShow(instance, showCommand)) return 0;
  StartFrameClock();
  const bool stats = FrameStatsWanted();
  std::vector<FrameTiming> frames;
  while (KeyState[VK_ESCAPE] == 0) {
    FrameTiming timing{};
    bool more = RunFrame(stats ? &timing : nullptr);
    if (stats) frames.push_back(timing);
    if (!more) break;
  }
  const int refreshHz = stats ? GetDisplayRefreshRate(MainWindow) : 0;
  const std::string renderer = stats ? DescribeRenderer() : std::string();
  ShutdownShow();
  if (stats) {
    FrameSummary summary = SummariseFrames(frames, refreshHz);
    summary.renderer = renderer;
    std::fputs(FormatFrameSummary(summary).c_str(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
