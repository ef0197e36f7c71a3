/*
 * Checks the device set-up routines against the fake Direct3D layer: the fullscreen format search
 * and its fallback warnings, the mode comparator, the bit depth of a format, the depth-stencil
 * search, and InitDevice with its device types, presentation parameters, failure paths and GPU
 * hooks. Each fixture resets the shared fake adapter and call log first. A test then shapes the
 * adapter's modes and working formats and reads back from Adapter what CreateDevice received.
 * Warnings are checked through captured standard error, which headless video makes the destination
 * of message boxes. TearDown releases the device after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/device.h"
#include "gfx/init_device.h"
#include "platform/win32/win32.h"
#include "tests/gfx/fake_direct3d.h"

namespace {

class ModeSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessVideo();  // message boxes go to standard error
    ResetFakeDirect3D();
    // These tests call the search functions directly rather than through InitDevice, so a Direct3D
    // object must be installed by hand; the fake answers every query from Adapter.
    Direct3D = NewFakeDirect3D();
  }
  void TearDown() override { ReleaseDevice(); }
  // Builds a 640x480 listing; the refresh rate stays 60 except where duplicate listings of one
  // format are wanted.
  static D3DDISPLAYMODE Mode(D3DFORMAT format, UINT refresh = 60) {
    return {640, 480, refresh, format};
  }
};

// The expected answer is the offered format of the asked depth that comes first in format order,
// as the third case shows: A8R8G8B8 wins over X8R8G8B8.
TEST_F(ModeSearch, PicksTheLowestWorkingFormatOfTheDepthWithoutWarning) {
  struct Case {
    int bitDepth;
    std::vector<D3DFORMAT> offered;
    D3DFORMAT expected;
  } cases[] = {
      {32, {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}, D3DFMT_X8R8G8B8},
      {16, {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5}, D3DFMT_R5G6B5},
      {32, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8},
  };
  for (const auto& c : cases) {
    Adapter.modes.clear();
    for (D3DFORMAT f : c.offered) Adapter.modes.push_back(Mode(f));
    Adapter.modes.push_back({800, 600, 60, D3DFMT_R8G8B8});  // other sizes are not looked at
    // R8G8B8 passes CheckDeviceType too and counts as 32-bit, so only the 640x480 filter keeps it
    // out of the answer.
    Adapter.workingFormats = c.offered;
    Adapter.workingFormats.push_back(D3DFMT_R8G8B8);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FindFullscreenFormat(640, 480, c.bitDepth, D3DDEVTYPE_HAL), c.expected);
    // An empty capture shows no fallback warning was printed while the asked depth had a working
    // format.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// Only 32-bit formats are listed, so a 16-bit request prints the warning and then returns the
// first 32-bit format, A8R8G8B8.
TEST_F(ModeSearch, WarnsAndFallsBackToTheOtherDepth) {
  Adapter.modes = {Mode(D3DFMT_X8R8G8B8), Mode(D3DFMT_A8R8G8B8)};
  Adapter.workingFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FindFullscreenFormat(640, 480, 16, D3DDEVTYPE_HAL), D3DFMT_A8R8G8B8);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: Couldn't find working 16 bpp mode.\nTrying 32 bpp modes\n");
}

// No format passes CheckDeviceType, so both depths fail; the result is D3DFMT_UNKNOWN and the
// output must contain at least the 32-to-16 fallback warning.
TEST_F(ModeSearch, AnswersUnknownWhenNothingWorks) {
  Adapter.modes = {Mode(D3DFMT_X8R8G8B8)};
  Adapter.workingFormats = {};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FindFullscreenFormat(640, 480, 32, D3DDEVTYPE_HAL), D3DFMT_UNKNOWN);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("32 bpp mode.\nTrying 16"),
            std::string::npos);
}

TEST_F(ModeSearch, CountsAFormatOnceWhateverItsRefreshRatesAndKeepsAtMostAHundred) {
  // 150 listings of two formats: only two candidates, the 16-bit one is found.
  Adapter.modes.clear();
  // Refresh rates 50 to 199 make the listings differ in nothing but refresh; counted once,
  // X8R8G8B8 leaves room for the R5G6B5 listing added after them.
  for (UINT i = 0; i < 150; ++i) Adapter.modes.push_back(Mode(D3DFMT_X8R8G8B8, 50 + i));
  Adapter.modes.push_back(Mode(D3DFMT_R5G6B5, 75));
  Adapter.workingFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  EXPECT_EQ(FindFullscreenFormat(640, 480, 16, D3DDEVTYPE_HAL), D3DFMT_R5G6B5);
}

// The C library qsort with this comparator orders by format read as a signed int, then width, then
// height, so 0x80000000, negative when signed, sorts first.
TEST(CompareModes, OrdersByFormatAsSignedThenWidthThenHeight) {
  D3DDISPLAYMODE modes[] = {{800, 600, 0, D3DFMT_R5G6B5},
                            {640, 480, 0, D3DFMT_R5G6B5},
                            {640, 400, 0, D3DFMT_R5G6B5},
                            {640, 480, 0, static_cast<D3DFORMAT>(0x80000000u)},
                            {640, 480, 0, D3DFMT_X8R8G8B8}};
  std::qsort(modes, 5, sizeof(D3DDISPLAYMODE), CompareModes);
  EXPECT_EQ(modes[0].Format, static_cast<D3DFORMAT>(0x80000000u));  // negative as signed
  EXPECT_EQ(modes[1].Format, D3DFMT_X8R8G8B8);
  // The three R5G6B5 modes come after X8R8G8B8 and order as 640x400, 640x480, 800x600.
  EXPECT_EQ(modes[2].Height, 400u);
  EXPECT_EQ(modes[3].Width, 640u);
  EXPECT_EQ(modes[4].Width, 800u);
  // Equal modes must compare as zero for qsort to treat them as ties.
  EXPECT_EQ(CompareModes(&modes[1], &modes[1]), 0);
}

// D32 is a 32-bit depth format yet reports 16, like UNKNOWN: only the three eight-bit-channel
// colour formats give 32.
TEST(FormatBitDepth, ThirtyTwoOnlyForTheEightBitChannelFormats) {
  for (D3DFORMAT f : {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) EXPECT_EQ(FormatBitDepth(f), 32);
  for (D3DFORMAT f : {D3DFMT_UNKNOWN, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_D32})
    EXPECT_EQ(FormatBitDepth(f), 16);
}

// The depth-stencil search: D32 is chosen over D24S8 and D16, D16 over D24S8, and D15S1 when
// neither D16 nor D32 is offered.
TEST_F(ModeSearch, PrefersThirtyTwoBitDepthThenSixteen) {
  struct Case {
    std::vector<D3DFORMAT> offered;
    D3DFORMAT expected;
  } cases[] = {{{D3DFMT_D16, D3DFMT_D24S8}, D3DFMT_D16},
               {{D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D16}, D3DFMT_D32},
               {{D3DFMT_D24X4S4, D3DFMT_D15S1}, D3DFMT_D15S1}};
  for (const auto& c : cases) {
    Adapter.depthFormats = c.offered;
    EXPECT_EQ(FindDepthStencilFormat(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8), c.expected);
  }
  // An empty list makes every check fail, giving UNKNOWN and an error line.
  Adapter.depthFormats = {};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FindDepthStencilFormat(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8), D3DFMT_UNKNOWN);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Couldn't find working DepthStencil format\n");
}

// InitDevice makes its own Direct3D object through Direct3DCreate8, so this fixture installs none.
class InitDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessVideo();
    ResetFakeDirect3D();
  }
  void TearDown() override { ReleaseDevice(); }
};

// Type 0 is hardware with hardware vertex processing, 1 hardware with software processing, 2 the
// reference device; other values, as 7 and -1 show, fall back to hardware with software
// processing.
TEST_F(InitDeviceTest, MapsDeviceTypesToTypeAndVertexProcessing) {
  struct Case {
    int deviceType;
    D3DDEVTYPE type;
    DWORD behaviour;
  } cases[] = {{0, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
               {1, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
               {2, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
               {7, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
               {-1, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING}};
  for (const auto& c : cases) {
    ASSERT_EQ(InitDevice(nullptr, c.deviceType, false, 640, 480, 32), S_OK);
    EXPECT_EQ(Adapter.createdType, c.type) << c.deviceType;
    EXPECT_EQ(Adapter.createdBehaviour, c.behaviour) << c.deviceType;
    // Released between cases so each InitDevice starts without a device.
    ReleaseDevice();
  }
}

// The desktop is R5G6B5 while 32 bpp is asked; windowed mode takes the desktop format without the
// fullscreen search, so no fallback warning appears.
TEST_F(InitDeviceTest, WindowedTakesTheDesktopFormatWhateverTheDepth) {
  Adapter.desktop.Format = D3DFMT_R5G6B5;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(InitDevice(nullptr, 0, false, 640, 480, 32), S_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // no warning
  const D3DPRESENT_PARAMETERS& p = Adapter.createdParams;
  EXPECT_EQ(p.Windowed, TRUE);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(p.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  // D16 is the only depth format the reset adapter offers.
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(p.hDeviceWindow, nullptr);
}

// With the reset adapter's formats, a 16 bpp fullscreen request finds R5G6B5, and presentation is
// immediate rather than default.
TEST_F(InitDeviceTest, FullScreenSearchesTheFormatAndPresentsImmediately) {
  ASSERT_EQ(InitDevice(nullptr, 0, true, 640, 480, 16), S_OK);
  EXPECT_EQ(Adapter.createdParams.Windowed, FALSE);
  EXPECT_EQ(Adapter.createdParams.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(Adapter.createdParams.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_NE(Device, nullptr);
}

// First path: Direct3DCreate8 yields null, InitDevice returns E_FAIL and Direct3D stays null.
TEST_F(InitDeviceTest, FailuresAreNegativeAndLeaveNothingBehindAfterRelease) {
  Adapter.createFails = true;
  EXPECT_EQ(InitDevice(nullptr, 0, false, 640, 480, 32), E_FAIL);
  EXPECT_EQ(Direct3D, nullptr);

  // Second path: Direct3D exists but CreateDevice fails; the result is still E_FAIL and Device
  // stays null.
  ResetFakeDirect3D();
  Adapter.createResult = D3DERR_NOTAVAILABLE;
  EXPECT_EQ(InitDevice(nullptr, 0, false, 640, 480, 32), E_FAIL);
  EXPECT_TRUE(FAILED(E_FAIL));  // a signed result: never read as success
  EXPECT_EQ(Device, nullptr);
  ReleaseDevice();
  ReleaseDevice();  // twice is harmless
  EXPECT_EQ(Direct3D, nullptr);
  // A single Release of the Direct3D object over two ReleaseDevice calls shows the second finds
  // nothing left to release.
  EXPECT_EQ(std::count(CallLog.begin(), CallLog.end(), "Direct3D Release"), 1);
}

// The begin hook runs with the window before HAL creation; the end hook is told whether creation
// succeeded, and its returned text becomes GpuDeviceDescription.
TEST_F(InitDeviceTest, GpuHooksFrameTheHalDeviceAndAFailureFallsBackToSoftware) {
  // `gpuCreates`: whether device creation succeeds while the GPU is set up.
  struct Case {
    int deviceType;
    bool windowHasGpu, gpuCreates;
    bool begun;
    std::vector<bool> ends;
    std::string description;
  } cases[] = {
      {0, true, true, true, {true}, "GPU device"},
      {1, true, true, true, {true}, "GPU device"},
      {0, true, false, true, {false}, ""},  // made again in software
      {0, false, true, true, {}, ""},       // no context: nothing to undo
      {2, true, true, false, {}, ""},       // the reference device never asks
  };
  for (const Case& c : cases) {
    bool begun = false;
    std::vector<bool> ends;
    // For a window with a GPU context whose creation should fail, the next CreateDevice is made to
    // return NOTAVAILABLE; the return value says whether the window has a context.
    SetGpuDeviceHooks({[&](HWND, bool) {
                         begun = true;
                         if (c.windowHasGpu && !c.gpuCreates) Adapter.createResult = D3DERR_NOTAVAILABLE;
                         return c.windowHasGpu;
                       },
                       [&](bool made) {
                         ends.push_back(made);
                         Adapter.createResult = D3D_OK;
                         return std::string(made ? "GPU device" : "");
                       }});
    // S_OK in every case, the failed GPU attempt included, shows the software fallback completes
    // set-up.
    EXPECT_EQ(InitDevice(nullptr, c.deviceType, false, 640, 480, 32), S_OK) << c.deviceType;
    EXPECT_NE(Device, nullptr);
    EXPECT_EQ(begun, c.begun);
    // In the case where the begin hook answers false, the end hook is never called.
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(GpuDeviceDescription(), c.description);
    ReleaseDevice();
    // Release clears the description.
    EXPECT_EQ(GpuDeviceDescription(), "");
  }
  // Empty hooks so later tests run without them.
  SetGpuDeviceHooks({});
}

}  // namespace
