// The frame loop against a scripted tick and stream position, with scenes and a device
// that log their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/demo_main.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/timeline.h"
#include "audio/demo_clock.h"
#include "audio/music.h"
#include "gfx/device.h"
#include "platform/bass/bass.h"
#include "platform/win32/win32.h"
#include "tests/app/fake_show.h"

namespace {

using Log = std::vector<std::string>;

// Every case starts with the fixture stream playing silently, the tick at 1000 and the frame clock
// started there. TearDown undoes each global so the next case starts from defaults.
class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessVideo();
    ResetFakeDirect3D();
    DemoSettings = DemoSettingsRecord{};
    std::memset(KeyState, 0, sizeof(KeyState));
    BASS_SetNoOutput(TRUE);
    ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
    MusicStream = BASS_StreamCreateFile(FALSE, KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3", 0, 0, 0);
    ASSERT_NE(MusicStream, 0u);
    ASSERT_TRUE(BASS_StreamPlay(MusicStream, FALSE, 0));
    BASS_SetVirtualPosition(0);
    // Set before StartFrameClock, so Frame(1005, ...) sees 5 ms passed.
    SetVirtualTickCount(1000);
    ASSERT_TRUE(CreateMainWindow(nullptr));
    Device = NewFakeDevice();
    FillTimeline();
    StartFrameClock();
  }
  void TearDown() override {
    Device->Release();
    Device = nullptr;
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    UnregisterClassA("DX8 WinClass", nullptr);
    BASS_Free();
    BASS_ClearVirtualPosition();
    BASS_SetNoOutput(FALSE);
    ClearVirtualTickCount();
  }
  // One frame at `tick` with the stream at `songPos` units; the log holds its calls.
  bool Frame(DWORD tick, DWORD songPos) {
    SetVirtualTickCount(tick);
    // The stream position is songPos times 10000: 300 sets 3000000, which is read back as
    // DemoClock.SongPos 300.
    BASS_SetVirtualPosition(songPos * 10000);
    CallLog.clear();
    return RunFrame();
  }
  static long Count(const std::string& call) {
    return std::count(CallLog.begin(), CallLog.end(), call);
  }
};

TEST_F(FrameLoop, FirstFrameRendersWithoutUpdatesThenUpdatesPrecedeTheClear) {
  ASSERT_TRUE(Frame(1005, 300));  // 5 ms passed, but no row rendered before
  EXPECT_EQ(CallLog, (Log{"Clear FF000000", "BeginScene", "SpotlitSphereLayers render",
                          "BannersOverSpheres render", "EndScene", "Present null null"}));
  // Two ms later come two update rounds in row order, all before the Clear. elapsedMs counts from
  // 1000, so it is 7.
  ASSERT_TRUE(Frame(1007, 300));
  EXPECT_EQ(CallLog, (Log{"SpotlitSphereLayers update", "BannersOverSpheres update",
                          "SpotlitSphereLayers update", "BannersOverSpheres update",
                          "Clear FF000000", "BeginScene", "SpotlitSphereLayers render",
                          "BannersOverSpheres render", "EndScene", "Present null null"}));
  EXPECT_EQ(DemoClock.SongPos, 300u);
  EXPECT_EQ(DemoClock.elapsedMs, 7u);
  EXPECT_EQ(DemoClock.stepsPending, 0u);
}

TEST_F(FrameLoop, CatchesUpEveryMillisecondOfASlowFrameAndNoneOfAnInstantOne) {
  Frame(1000, 100);
  Frame(1000, 100);
  EXPECT_EQ(Count("SpotlitSphereLayers update"), 0);
  // All 250 ms are caught up, one update each, but only for the rows rendered in the previous
  // frame.
  Frame(1250, 100);
  EXPECT_EQ(Count("SpotlitSphereLayers update"), 250);
  EXPECT_EQ(Count("BannersOverSpheres update"), 0);  // did not render last frame
}

TEST_F(FrameLoop, UpdatesGoToTheRowsOfThePreviousFrame) {
  // Updates follow the rows of the previous frame, while renders follow the current position. At
  // 360 row 0 still gets its update but no render, and at 361 it gets nothing.
  Frame(1000, 359);
  Frame(1001, 360);  // row 0 ended; its last update still comes, before row 0 stops rendering
  EXPECT_EQ(Count("SpotlitSphereLayers update"), 1);
  EXPECT_EQ(Count("SpotlitSphereLayers render"), 0);
  EXPECT_EQ(Count("BannersOverSpheres render"), 1);
  Frame(1002, 361);
  EXPECT_EQ(Count("SpotlitSphereLayers update"), 0);
}

TEST_F(FrameLoop, ClearsWhiteOnlyThroughTheWhiteSection) {
  struct Case {
    DWORD songPos;
    const char* clear;
  } cases[] = {{515, "Clear FF000000"}, {516, "Clear FFFFFFFF"}, {1034, "Clear FFFFFFFF"},
               {1035, "Clear FF000000"}, {0, "Clear FF000000"}};
  // The tick rises by one per case, so each frame is a new millisecond. The cases pin both edges
  // of the white section, and the last one is a jump back to 0.
  DWORD tick = 1000;
  for (const auto& c : cases) {
    Frame(++tick, c.songPos);
    EXPECT_EQ(Count(c.clear), 1) << c.songPos;
  }
}

TEST_F(FrameLoop, OverlappingRowsRenderInTableOrder) {
  struct Case {
    DWORD songPos;
    Log renders;
  } cases[] = {
      {300, {"SpotlitSphereLayers render", "BannersOverSpheres render"}},
      {1035, {"RingColumn render", "GlowingSphere render"}},
      {2250, {"SpotlitModel render", "SpotlitSphereLayers render"}},
      {2399, {"SpotlitModel render", "SpotlitSphereLayers render"}},
      {2400, {"ClosingCarousel render"}},
      {3342, {"ClosingCarousel render"}},
  };
  for (const auto& c : cases) {
    // The tick is the same in every case, so no time passes and no updates run. Render calls are
    // kept in logged order, which must be table order.
    Frame(1000, c.songPos);
    Log renders;
    for (const auto& call : CallLog)
      if (call.ends_with(" render")) renders.push_back(call);
    EXPECT_EQ(renders, c.renders) << c.songPos;
  }
}

TEST_F(FrameLoop, EndsAfterTheEndMarkWithThatFrameStillShown) {
  EXPECT_TRUE(Frame(1001, 3342));
  // The end mark ends the show only after this frame is presented, and the escape entry of
  // KeyState is left set.
  EXPECT_FALSE(Frame(1002, 3343));
  EXPECT_EQ(CallLog.back(), "Present null null");
  EXPECT_EQ(KeyState[VK_ESCAPE], 1);
}

TEST_F(FrameLoop, WindowedPresentsOnlyTheLetterboxBand) {
  DemoSettings.fullScreen = false;
  // Present gets the band from row 60 to 420 across the full 640 width, 360 rows, as both source
  // and destination.
  Frame(1001, 10);
  EXPECT_EQ(CallLog.back(), "Present 0,60,640,420 0,60,640,420");
}

TEST_F(FrameLoop, TimesTheFrameAroundItsPresentWhenAsked) {
  FrameTiming timing{};
  // Done by hand because Frame cannot pass a FrameTiming.
  SetVirtualTickCount(1005);
  BASS_SetVirtualPosition(300 * 10000);
  CallLog.clear();
  ASSERT_TRUE(RunFrame(&timing));
  EXPECT_EQ(CallLog.back(), "Present null null");
  EXPECT_GT(timing.startNs, 0u);
  EXPECT_LE(timing.startNs, timing.presentNs);
  EXPECT_LE(timing.presentNs, timing.shownNs);
}

TEST_F(FrameLoop, EscapeEndsTheShowUnlessReleasedInTheSamePump) {
  // A down and an up handled in the same pump leave the escape entry clear, so only the lone down
  // ends the show.
  PostMessageA(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(MainWindow, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_TRUE(Frame(1001, 10));
  PostMessageA(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(Frame(1002, 10));
  EXPECT_EQ(CallLog.back(), "Present null null");
}

TEST_F(FrameLoop, CloseRequestsQuitMessagesAndStrayKeyCodesDoNotStopIt) {
  // 1 << 29 is the lParam bit marking Alt held. None of these messages ends the show or closes the
  // window.
  PostMessageA(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);  // close box, Alt+F4
  PostMessageA(MainWindow, WM_SYSKEYDOWN, VK_F4, 1 << 29);
  PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  PostMessageA(MainWindow, WM_KEYDOWN, 0x1000 + VK_ESCAPE, 0);  // beyond the table
  PostQuitMessage(0);
  EXPECT_TRUE(Frame(1001, 10));
  EXPECT_TRUE(Frame(1002, 10));
  EXPECT_NE(MainWindow, nullptr);
}

TEST_F(FrameLoop, AnErrorPositionNeitherEndsNorJumpsTheShow) {
  Frame(1001, 700);
  SetVirtualTickCount(1002);
  // 0xFFFFFFFF is the BASS error value for a position. SongPos stays 700, which is inside the
  // white section.
  BASS_SetVirtualPosition(0xFFFFFFFFu);
  CallLog.clear();
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(DemoClock.SongPos, 700u);
  EXPECT_EQ(Count("Clear FFFFFFFF"), 1);
}

TEST_F(FrameLoop, AStreamThatStoppedForGoodEndsTheShow) {
  // Playback that never started (or a song that ran out before the end mark) would
  // otherwise leave the last frame on the screen forever.
  BASS_Free();
  BASS_ClearVirtualPosition();
  // Restarted without playing the stream, so the position comes from a stream that never started.
  ASSERT_TRUE(BASS_Init(0, 44100, 0x10, nullptr));
  MusicStream = BASS_StreamCreateFile(FALSE, KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3", 0, 0, 0);
  SetVirtualTickCount(1001);
  CallLog.clear();
  EXPECT_FALSE(RunFrame());
  EXPECT_EQ(CallLog.back(), "Present null null");
}

TEST_F(FrameLoop, TickDifferencesSurviveTheCounterWrapping) {
  // The clock restarts 16 ms before the wrap, and unsigned subtraction gives 0x00000004 -
  // 0xFFFFFFF0 = 20 updates.
  SetVirtualTickCount(0xFFFFFFF0u);
  StartFrameClock();
  Frame(0xFFFFFFF0u, 10);
  Frame(0x00000004u, 10);  // 20 ms later, across the wrap
  EXPECT_EQ(Count("SpotlitSphereLayers update"), 20);
}

}  // namespace
