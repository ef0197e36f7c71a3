// The show's program in the browser. The page calls main once the module is ready: it
// opens the setup dialog as a form. After RUN the page fetches the content into the
// module's file system and calls KelvarinStartShow, which chooses WebGL 2 or the software
// fallback, starts the show as the desktop does but in two halves with the page painted
// between them (so that the loading picture is seen), and then runs one frame per
// animation frame of the page (the browser must get control back between frames). At the show's end the page is told and goes back to its
// start, as a new run of the program would.
// A start point from the page's address: `at` shows the single frame at that SongPos as
// the capture program writes it (its virtual clock, 60 frames a second, every frame
// before it run without pixels) and holds it; `from` runs the frames up to that SongPos
// the same way, silently, then goes on live with the sound from there.
// Depends on app/ (the show's start-up, frame loop and shutdown), the capture program's
// virtual clock arithmetic, emscripten.h and the page's script.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <vector>

#include "app/demo_main.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/bass/bass.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_impl.h"
#include "platform/web/web_platform.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"
#include "tools/capture/virtual_clock.h"

extern "C" void KelvarinEndShow();

namespace {

constexpr int kVirtualFps = 60;       // the capture program's default rate
constexpr DWORD kFirstTick = 1000;    // any value; only differences count
constexpr std::int32_t kNoMark = -1;

double runStartMs = 0;
bool firstFrameShown = false;

void PresentToShowWindow(HWND window, const std::uint32_t* pixels, int width, int height,
                         const RECT* src, const RECT* dst, bool, void*) {
  PresentToWindow(window, pixels, width, height, src, dst);
}

// Whether Present shows anything on the page, on either canvas.
void PresentsReachThePage(bool shown) {
  D3DSetPresentHandler(shown ? PresentToShowWindow : nullptr, nullptr);
  SetWebGlPresentsShown(shown);
}

// The frames of the capture's virtual clock from the first on, until the one whose SongPos
// reaches `songPos`; only that last one is drawn and shown, and only when `drawIt`.
// Frames nobody sees are not handed to the page either (a picture conversion each).
// False when the show ended before it got there.
bool RunVirtualFramesTo(std::uint32_t songPos, bool drawIt) {
  for (std::uint64_t frame = 0;; ++frame) {
    SetVirtualTickCount(kFirstTick + VirtualTickOffset(frame, kVirtualFps));
    BASS_SetVirtualPosition(VirtualStreamBytes(frame, kVirtualFps));
    const bool last = VirtualStreamBytes(frame, kVirtualFps) / kBytesPerSongPos >= songPos;
    const bool seen = last && drawIt;
    D3DSkipDrawing(Device, !seen);
    PresentsReachThePage(seen);
    const bool more = RunFrame();
    if (last || !more) {
      PresentsReachThePage(true);
      return last;
    }
  }
}

void ReportFirstFrame() {
  if (firstFrameShown) return;
  firstFrameShown = true;
  EM_ASM({ Module.page.firstFrameShown($0); }, emscripten_get_now() - runStartMs);
}

void EndShow() {
  emscripten_cancel_main_loop();
  ShutdownShow();
  EM_ASM({ Module.page.showEnded(); });
}

void LiveFrame() {
  const bool more = RunFrame();
  ReportFirstFrame();
  EM_ASM({ Module.page.frameShown($0); }, DemoClock.SongPos);
  if (!more) EndShow();
}

void OnSetupDialogEnded(INT_PTR) {
  if (!DemoSettings.run) {
    EM_ASM({ Module.page.quit(); });
    return;
  }
  EM_ASM({ Module.page.fetchContent(); });
}

struct StartPoint {
  std::int32_t atSongPos = kNoMark;
  std::int32_t fromSongPos = 0;
};
StartPoint startPoint;

void StartFailed() {
  ClearVirtualTickCount();
  BASS_ClearVirtualPosition();
  EM_ASM({ Module.page.startFailed(); });
}

// The second half of the start, once the page has shown the loading picture.
void FinishStart() {
  if (!FinishShow()) {
    StartFailed();
    return;
  }
  StartFrameClock();
  if (startPoint.atSongPos != kNoMark) {
    if (!RunVirtualFramesTo(static_cast<std::uint32_t>(startPoint.atSongPos), true)) {
      KelvarinEndShow();  // past the show's end: nothing to hold
      return;
    }
    ReportFirstFrame();
    EM_ASM({ Module.page.holdingStill($0); }, DemoClock.SongPos);
    return;  // the page calls KelvarinEndShow when the still is left
  }
  if (startPoint.fromSongPos > 0) {
    if (!RunVirtualFramesTo(static_cast<std::uint32_t>(startPoint.fromSongPos), false)) {
      KelvarinEndShow();
      return;
    }
    // The live clocks go on from where the virtual ones stopped: the tick keeps the
    // elapsed time, the sound starts at the position reached.
    D3DSkipDrawing(Device, false);
    ClearVirtualTickCount();
    DemoClock.startTick = GetTickCount() - DemoClock.elapsedMs;
    BASS_ClearVirtualPosition();
  }
  emscripten_set_main_loop(LiveFrame, 0, 0);
}

// A page is painted only after its script returns and before the next animation frame's
// callbacks: the first callback here runs before that paint, the second after it.
EM_BOOL AfterLoadingPictureShown(double, void*) {
  FinishStart();
  return EM_FALSE;
}
EM_BOOL BeforeLoadingPicturePainted(double, void*) {
  emscripten_request_animation_frame(AfterLoadingPictureShown, nullptr);
  return EM_FALSE;
}

}  // namespace

// The page has the content in place. `atSongPos` >= 0 shows that single frame and holds
// it; `fromSongPos` > 0 starts the live show there.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvarinStartShow(std::int32_t atSongPos,
                                                        std::int32_t fromSongPos) {
  runStartMs = emscripten_get_now();
  firstFrameShown = false;
  startPoint = StartPoint{atSongPos, fromSongPos};
  if (atSongPos != kNoMark) {
    // As the capture program runs it: the whole back buffer, 32 bits, no sound.
    DemoSettings.fullScreen = true;
    DemoSettings.bitDepth = 1;
    DemoSettings.deviceType = 0;
    DemoSettings.noSound = true;
    BASS_SetNoOutput(TRUE);
  }
  // The picture is drawn at the size it is shown at; a still at the capture's size.
  int drawWidth = 640, drawHeight = 480;
  if (atSongPos == kNoMark) {
    drawWidth = EM_ASM_INT({ return Module.page.drawingSize($0)[0]; }, DemoSettings.fullScreen ? 1 : 0);
    drawHeight = EM_ASM_INT({ return Module.page.drawingSize($0)[1]; }, DemoSettings.fullScreen ? 1 : 0);
  }
  UseWebGl2(drawWidth, drawHeight);
  if (atSongPos != kNoMark || fromSongPos > 0) {
    SetVirtualTickCount(kFirstTick);
    BASS_SetVirtualPosition(0);
  }
  if (!BeginShow(ShowInstance(), SW_SHOWDEFAULT)) {
    StartFailed();
    return;
  }
  emscripten_request_animation_frame(BeforeLoadingPicturePainted, nullptr);
}

// The back buffer as 0x00RRGGBB rows (for the page's tests: the same picture whichever
// canvas shows it); its size in *width and *height. Null when no show is running.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* KelvarinReadPicture(int* width, int* height) {
  static std::vector<std::uint32_t> pixels;
  if (!Device || !D3DReadBackBuffer(Device, pixels)) return nullptr;
  const BackendTarget& target = static_cast<DeviceImpl*>(Device)->backend().target();
  *width = target.width;
  *height = target.height;
  return pixels.data();
}

// The page leaves a held still (Escape); also the end of a start point past the show's end.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvarinEndShow() {
  ShutdownShow();  // first: with the stream gone, clearing the virtual clock sounds nothing
  ClearVirtualTickCount();
  BASS_ClearVirtualPosition();
  EM_ASM({ Module.page.showEnded(); });
}

int main() {
  // One thread: the page's main thread (no worker threads without cross-origin isolation).
  D3DSetRasterThreads(1);
  std::memset(KeyState, 0, sizeof(KeyState));
  if (!OpenDialogOnPage(ShowInstance(), MAKEINTRESOURCEA(IDD_SETUP), SetupDialogProc, 0,
                        OnSetupDialogEnded))
    EM_ASM({ Module.page.showMessage("Error", "The setup dialog cannot be shown", 0); });
  return 0;
}
