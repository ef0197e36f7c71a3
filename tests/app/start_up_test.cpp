// Start-up and shutdown as a whole, and every failure path, with stand-in scenes, banks and
// device; the song is a one-second fixture and nothing is played aloud.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_main.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/timeline.h"
#include "audio/music.h"
#include "gfx/device.h"
#include "platform/bass/bass.h"
#include "platform/win32/win32.h"
#include "tests/app/fake_show.h"

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Each case runs in a fresh per-process folder, made the current directory, that holds the fixture
// song as Kelvarin.mp3; the show opens the song by that name there. TearDown returns to the old
// directory before removing the folder.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessVideo();
    ResetFakeDirect3D();
    Banks = FakeBanks{};
    DemoSettings = DemoSettingsRecord{};
    std::memset(KeyState, 0, sizeof(KeyState));
    BASS_SetNoOutput(TRUE);
    original_ = fs::current_path();
    // One folder per process: CTest runs the cases of this file side by side.
    folder_ = fs::path(::testing::TempDir()) /
              ("kelvarin-start-up-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::copy_file(KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3", folder_ / "Kelvarin.mp3",
                  fs::copy_options::overwrite_existing);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(original_);
    fs::remove_all(folder_);
    UnregisterClassA("DX8 WinClass", nullptr);
    BASS_Free();
    BASS_ClearVirtualPosition();
    BASS_SetNoOutput(FALSE);
    ClearVirtualTickCount();
  }
  // The calls from the first one named `from` on, without scene updates and renders.
  static Log From(const std::string& from) {
    Log out;
    auto it = std::find(CallLog.begin(), CallLog.end(), from);
    for (; it != CallLog.end(); ++it) out.push_back(*it);
    return out;
  }
  static long Count(const std::string& call) {
    return std::count(CallLog.begin(), CallLog.end(), call);
  }
  fs::path original_, folder_;
};

TEST_F(StartUp, InitialisesEveryRowInOrderThenShutsThemDownInReverse) {
  // StartShow turns bit-depth index 1 into 32. It loads textures then meshes, initialises every
  // row in row order and shows the loading screen once.
  ASSERT_TRUE(StartShow(nullptr, SW_SHOWDEFAULT));
  EXPECT_EQ(DemoSettings.bitDepth, 32);
  ASSERT_NE(MainWindow, nullptr);
  Log expected = {"LoadTextureBank", "LoadMeshBank"};
  for (int row = 0; row < TimelineRows; ++row) expected.push_back(std::string(SceneName(row)) + " init");
  EXPECT_EQ(From("LoadTextureBank"), expected);
  EXPECT_EQ(Count("ShowLoadingScreen"), 1);

  SetVirtualTickCount(5000);
  StartFrameClock();
  // 33430000 is song position 3343, one past 3342, so the first frame, 16 ms on, ends the show.
  BASS_SetVirtualPosition(33430000);
  SetVirtualTickCount(5016);
  EXPECT_FALSE(RunFrame());

  CallLog.clear();
  // Rows shut down in reverse order, then the banks, loading screen, device and Direct3D are
  // released. MainWindow and Device end null, and the position query returns 0xFFFFFFFF once the
  // audio library is freed.
  ShutdownShow();
  expected.clear();
  for (int row = TimelineRows - 1; row >= 0; --row)
    expected.push_back(std::string(SceneName(row)) + " shutdown");
  for (const char* release : {"ReleaseMeshBank", "ReleaseTextureBank", "ReleaseLoadingScreen",
                              "Device Release", "Direct3D Release"})
    expected.push_back(release);
  EXPECT_EQ(CallLog, expected);
  EXPECT_EQ(MainWindow, nullptr);
  EXPECT_EQ(Device, nullptr);
  EXPECT_EQ(BASS_ChannelGetPosition(MusicStream), 0xFFFFFFFFu);  // library freed
}

TEST_F(StartUp, ScenesInSeveralRowsGetOneInitPerRow) {
  ASSERT_TRUE(StartShow(nullptr, SW_SHOWDEFAULT));
  struct Case {
    const char* scene;
    long rows;
  } cases[] = {{"SpotlitSphereLayers", 2}, {"SpeederTunnel", 3}, {"RotatingSource", 3},
               {"CyborgUnderLights", 2},   {"ClosingCarousel", 2}, {"ModelTrio", 1}};
  // Init is counted per row, not per scene: a scene in three rows is initialised three times.
  for (const auto& c : cases) EXPECT_EQ(Count(std::string(c.scene) + " init"), c.rows) << c.scene;
  ShutdownShow();
}

TEST_F(StartUp, MapsTheBitDepthIndexAndPassesTheDeviceChoice) {
  DemoSettings.bitDepth = 0;
  DemoSettings.deviceType = 2;
  // Index 0 maps to 16 bits with an R5G6B5 back buffer, and device type 2 creates a reference
  // device.
  ASSERT_TRUE(StartShow(nullptr, SW_SHOWDEFAULT));
  EXPECT_EQ(DemoSettings.bitDepth, 16);
  EXPECT_EQ(Adapter.createdType, D3DDEVTYPE_REF);
  EXPECT_EQ(Adapter.createdParams.BackBufferFormat, D3DFMT_R5G6B5);
  ShutdownShow();
}

TEST_F(StartUp, EachFailureShowsItsMessageAndReleasesWhatExists) {
  // Song failures come before any device, so nothing is released. A failed device releases
  // Direct3D only. A missing matrix stack or bank releases all five, in the same order as
  // ShutdownShow.
  struct Case {
    const char* name;
    void (*arrange)();
    const char* message;
    Log releases;  // calls after the failing step
  } cases[] = {
      {"no song", [] { std::filesystem::remove("Kelvarin.mp3"); }, "Error: Can't create stream\n",
       {}},
      {"song not an MP3",
       [] { std::filesystem::resize_file("Kelvarin.mp3", 100); },
       "Error: Can't create stream\n", {}},
      {"no device", [] { Adapter.createResult = E_FAIL; },
       "Error: Failed to initialize Direct3D\n", {"Direct3D Release"}},
      {"no matrix stack", [] { Banks.matrixStackMade = false; },
       "Error: Failed to create the matrix stack\n",
       {"ReleaseMeshBank", "ReleaseTextureBank", "ReleaseLoadingScreen", "Device Release",
        "Direct3D Release"}},
      {"no textures", [] { Banks.texturesLoad = false; }, "Error: Failed to load textures\n",
       {"ReleaseMeshBank", "ReleaseTextureBank", "ReleaseLoadingScreen", "Device Release",
        "Direct3D Release"}},
      {"no meshes", [] { Banks.meshesLoad = false; }, "Error: Failed to load meshes\n",
       {"ReleaseMeshBank", "ReleaseTextureBank", "ReleaseLoadingScreen", "Device Release",
        "Direct3D Release"}},
  };
  // Each case restores the song, the fake Direct3D and the banks before breaking one thing.
  // Filtering out the creation and loading calls must then leave exactly the releases.
  for (const auto& c : cases) {
    fs::copy_file(KELVARIN_FIXTURE_DIR "/bass/tone-1s.mp3", "Kelvarin.mp3",
                  fs::copy_options::overwrite_existing);
    ResetFakeDirect3D();
    Banks = FakeBanks{};
    c.arrange();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StartShow(nullptr, SW_SHOWDEFAULT)) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(MainWindow, nullptr) << c.name;
    EXPECT_EQ(Device, nullptr) << c.name;
    EXPECT_EQ(Direct3D, nullptr) << c.name;
    EXPECT_EQ(Count("SpotlitSphereLayers init"), 0) << c.name;
    Log after;
    for (const auto& call : CallLog)
      if (call != "CreateDevice" && call != "ShowLoadingScreen" && call != "LoadTextureBank" &&
          call != "LoadMeshBank")
        after.push_back(call);
    EXPECT_EQ(after, c.releases) << c.name;
    // The audio library was freed too: it can start again.
    EXPECT_TRUE(BASS_Init(0, 44100, 0x10, nullptr)) << c.name;
    BASS_Free();
    UnregisterClassA("DX8 WinClass", nullptr);
    // StartShow replaces the index with a depth in bits on success and may do so here too, so the
    // next case gets index 1 back.
    DemoSettings.bitDepth = 1;
  }
}

TEST_F(StartUp, AMissingSongStopsBeforeAnyDeviceOrShownWindow) {
  fs::remove("Kelvarin.mp3");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(StartShow(nullptr, SW_SHOWDEFAULT));
  ::testing::internal::GetCapturedStderr();
  // The song is checked first, so no device is created and no loading screen is shown.
  EXPECT_EQ(Count("CreateDevice"), 0);
  EXPECT_EQ(Count("ShowLoadingScreen"), 0);
}

TEST_F(StartUp, QuitInTheDialogEndsBeforeAnything) {
  DemoSettings.run = false;
  // Without a display the dialog cannot show; `run` keeps what it holds.
  EXPECT_EQ(DemoMain(nullptr, SW_SHOWDEFAULT), 0);
  EXPECT_TRUE(CallLog.empty());
  EXPECT_EQ(MainWindow, nullptr);
}

}  // namespace
