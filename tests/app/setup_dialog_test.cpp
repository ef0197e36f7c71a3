// The setup dialog through its procedure, on the dialog's control records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/error_report.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "platform/win32/win32.h"
#include "res/show_resources.h"

namespace {

// Each case resets DemoSettings and destroys the dialog afterwards. Press calls the procedure
// directly, with no message loop, then asks whether the dialog ended.
class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { DemoSettings = DemoSettingsRecord{}; }
  void TearDown() override { DestroyWindow(dialog_); }
  void Open() {
    dialog_ = CreateDialogRecord(&SetupDialogTemplate, SetupDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0) {
    return SendDlgItemMessageA(dialog_, id, message, wParam, 0);
  }
  // Returns the dialog's end value, or 0 while the dialog stays open.
  INT_PTR Press(int id) {
    SetupDialogProc(dialog_, WM_COMMAND, static_cast<WPARAM>(id), 0);
    INT_PTR result = 0;
    return DialogEnded(dialog_, &result) ? result : 0;
  }
  HWND dialog_ = nullptr;
};

TEST_F(SetupDialogTest, OpensOnTheInitialSettings) {
  Open();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_FULLSCREEN), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_WINDOWED), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_NOSOUND), BST_UNCHECKED);
  // The sound list has at least one device, with the first selected. Bit depth offers two entries
  // with index 1 selected, and device type offers three with index 0 selected.
  EXPECT_GE(Send(IDC_SOUNDDEVICE, CB_GETCOUNT), 1);
  EXPECT_EQ(Send(IDC_SOUNDDEVICE, CB_GETCURSEL), 0);
  EXPECT_EQ(Send(IDC_BITDEPTH, CB_GETCOUNT), 2);
  EXPECT_EQ(Send(IDC_BITDEPTH, CB_GETCURSEL), 1);
  EXPECT_EQ(Send(IDC_DEVICETYPE, CB_GETCOUNT), 3);
  EXPECT_EQ(Send(IDC_DEVICETYPE, CB_GETCURSEL), 0);
  EXPECT_EQ(SetupDialogProc(dialog_, WM_INITDIALOG, 0, 0), FALSE);  // no focus set by it
}

TEST_F(SetupDialogTest, OpensOnOtherSettingsButAlwaysTheFirstSoundDevice) {
  DemoSettings.fullScreen = false;
  DemoSettings.noSound = true;
  // bitDepth and deviceType are indices into their lists and are selected as they stand.
  DemoSettings.bitDepth = 0;
  DemoSettings.deviceType = 2;
  DemoSettings.soundDevice = 3;
  Open();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_WINDOWED), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_FULLSCREEN), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_NOSOUND), BST_CHECKED);
  EXPECT_EQ(Send(IDC_SOUNDDEVICE, CB_GETCURSEL), 0);
  EXPECT_EQ(Send(IDC_BITDEPTH, CB_GETCURSEL), 0);
  EXPECT_EQ(Send(IDC_DEVICETYPE, CB_GETCURSEL), 2);
}

TEST_F(SetupDialogTest, RunUntouchedKeepsTheInitialChoices) {
  Open();
  // IDOK stores the list indices, so bitDepth is 1 rather than a depth in bits. StartShow maps
  // them later.
  EXPECT_EQ(Press(IDOK), IDOK);
  EXPECT_TRUE(DemoSettings.run);
  EXPECT_TRUE(DemoSettings.fullScreen);
  EXPECT_EQ(DemoSettings.bitDepth, 1);
  EXPECT_EQ(DemoSettings.deviceType, 0);
  EXPECT_EQ(DemoSettings.soundDevice, 0);
  EXPECT_FALSE(DemoSettings.noSound);
}

TEST_F(SetupDialogTest, RunTakesWhatTheViewerChose) {
  Open();
  CheckDlgButton(dialog_, IDC_FULLSCREEN, BST_UNCHECKED);
  CheckDlgButton(dialog_, IDC_WINDOWED, BST_CHECKED);
  CheckDlgButton(dialog_, IDC_NOSOUND, BST_CHECKED);
  Send(IDC_BITDEPTH, CB_SETCURSEL, 0);
  Send(IDC_DEVICETYPE, CB_SETCURSEL, 2);
  EXPECT_EQ(Press(IDOK), IDOK);
  EXPECT_FALSE(DemoSettings.fullScreen);
  EXPECT_TRUE(DemoSettings.noSound);
  EXPECT_EQ(DemoSettings.bitDepth, 0);
  EXPECT_EQ(DemoSettings.deviceType, 2);
}

TEST_F(SetupDialogTest, NoSoundDeviceSelectedPassesTheComboError) {
  Open();
  // A wParam of -1 clears the selection, so CB_GETCURSEL yields CB_ERR, and that value is stored
  // unchanged.
  Send(IDC_SOUNDDEVICE, CB_SETCURSEL, static_cast<WPARAM>(-1));
  Press(IDOK);
  EXPECT_EQ(DemoSettings.soundDevice, CB_ERR);
}

TEST_F(SetupDialogTest, QuitAndOtherCommands) {
  Open();
  // Press returns 0 because the dialog stays open. Only IDCANCEL ends it and clears run.
  EXPECT_EQ(Press(1011), 0);  // not a command of the dialog: ignored
  EXPECT_TRUE(DemoSettings.run);
  EXPECT_EQ(Press(IDCANCEL), IDCANCEL);
  EXPECT_FALSE(DemoSettings.run);
}

TEST(SetupDialogShown, WithoutADisplayTheSettingsKeepTheirValues) {
  if (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display exists";
  DemoSettings = DemoSettingsRecord{};
  DemoSettings.fullScreen = false;
  // Without a display SetupDialog returns without touching the settings, so run and fullScreen
  // keep what the test set.
  SetupDialog(ShowInstance());
  EXPECT_TRUE(DemoSettings.run);
  EXPECT_FALSE(DemoSettings.fullScreen);
}

TEST(MainWindowProcTest, KeysSetAndClearTheirEntriesOnly) {
  std::memset(KeyState, 0, sizeof(KeyState));
  // A null window is enough, because key messages only change KeyState. wParams of 256 and above,
  // up to the largest WPARAM, change no entry.
  MainWindowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(KeyState[VK_ESCAPE], 1);
  MainWindowProc(nullptr, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(KeyState[VK_ESCAPE], 0);
  MainWindowProc(nullptr, WM_KEYDOWN, 256 + VK_ESCAPE, 0);  // out of the table: ignored
  MainWindowProc(nullptr, WM_KEYDOWN, ~WPARAM{0}, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyState[i], 0) << i;
  EXPECT_EQ(MainWindowProc(nullptr, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
}

}  // namespace

namespace {

TEST(ReportErrorTest, CutsOverlongTextsToItsBufferInsteadOfOverrunningIt) {
  UseHeadlessVideo();
  std::string text(300, 'x');
  ::testing::internal::CaptureStderr();
  // With headless video the report goes to stderr. 300 characters come out as 99 after the prefix,
  // and a null text prints the prefix alone.
  ReportError(text.c_str());
  ReportError(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: " + std::string(99, 'x') + "\nError: \n");
}

}  // namespace
