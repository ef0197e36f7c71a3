// The Windows layer's own rules: presentation into the window picture, the message
// queue, key codes, dialog control records, the tick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

LRESULT RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM);
// Holds each message the window procedure received, with its wParam. SetUp clears it after
// creating the window, so messages sent during CreateWindowExA are not counted.
std::vector<std::pair<UINT, WPARAM>> received;

// Only WM_SYSCOMMAND and WM_SYSKEYDOWN reach the default handling. Alt+F4 therefore becomes a
// close command, but WM_CLOSE stops here and the window survives it.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.emplace_back(message, wParam);
  if (message == WM_SYSCOMMAND || message == WM_SYSKEYDOWN)
    return DefWindowProcA(window, message, wParam, lParam);
  return 0;
}

// Each test gets an 8x6 popup of a freshly registered class. TearDown destroys it, unregisters the
// class and drains the queue, so posted messages never reach the next test.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessVideo();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "test class";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    window_ = CreateWindowExA(0, "test class", "test", WS_POPUP, 0, 0, 8, 6, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    received.clear();
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassA("test class", nullptr);
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND window_ = nullptr;
};

// A second registration under the same name fails with 0. An unknown class name yields no window,
// and a null class description is refused.
TEST_F(Window, RegistersAClassOnceAndRefusesUnknownClasses) {
  WNDCLASSEXA again{};
  again.cbSize = sizeof(again);
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = "test class";
  EXPECT_EQ(RegisterClassExA(&again), 0);
  EXPECT_EQ(CreateWindowExA(0, "no such class", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
}

// The whole picture is first red; then rows 2 and 3 get blue through the same source and target
// rectangle. Column 3 shows blue only in those rows.
TEST_F(Window, PresentingABandLeavesTheRestOfThePictureAsItWas) {
  std::vector<std::uint32_t> red(8 * 6, 0xFF0000), blue(8 * 6, 0x0000FF);
  PresentToWindow(window_, red.data(), 8, 6, nullptr, nullptr);
  RECT band{0, 2, 8, 4};
  PresentToWindow(window_, blue.data(), 8, 6, &band, &band);
  int width = 0, height = 0;
  const std::uint32_t* picture = nullptr;
  ASSERT_TRUE(ReadWindowPicture(window_, &width, &height, &picture));
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 6);
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(picture[y * 8 + 3], (y >= 2 && y < 4) ? 0x0000FFu : 0xFF0000u) << y;
}

// The corners hold the four source pixels. The stretch therefore spans the window area left after
// clipping, not the whole -5..100 rectangle.
TEST_F(Window, PresentingStretchesAndClipsRectangles) {
  std::vector<std::uint32_t> source = {0x111111, 0x222222, 0x333333, 0x444444};  // 2x2
  RECT outside{-5, -5, 100, 100};
  PresentToWindow(window_, source.data(), 2, 2, nullptr, &outside);
  int width = 0, height = 0;
  const std::uint32_t* picture = nullptr;
  ASSERT_TRUE(ReadWindowPicture(window_, &width, &height, &picture));
  EXPECT_EQ(picture[0], 0x111111u);
  EXPECT_EQ(picture[7], 0x222222u);
  EXPECT_EQ(picture[5 * 8], 0x333333u);
  EXPECT_EQ(picture[5 * 8 + 7], 0x444444u);
}

// Each source pixel carries its own index with 0xAB in the top byte. The expected values leave
// that byte out, so presentation drops it.
TEST_F(Window, PresentingEqualSizedRectanglesCopiesColumnForColumn) {
  std::vector<std::uint32_t> source(8 * 6);
  for (std::uint32_t i = 0; i < source.size(); ++i) source[i] = 0xAB000000u | i;  // the top byte never shows
  PresentToWindow(window_, source.data(), 8, 6, nullptr, nullptr);
  RECT from{1, 2, 5, 5}, to{4, 0, 8, 3};
  PresentToWindow(window_, source.data(), 8, 6, &from, &to);
  int width = 0, height = 0;
  const std::uint32_t* picture = nullptr;
  ASSERT_TRUE(ReadWindowPicture(window_, &width, &height, &picture));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool moved = x >= 4 && y < 3;
      // The 4x3 block at (1,2) lands at (4,0). For example, x=4, y=0 expects source index
      // (0+2)*8+(4-3) = 17, the pixel at column 1 of row 2.
      const std::uint32_t expected = moved ? static_cast<std::uint32_t>((y + 2) * 8 + (x - 3)) : static_cast<std::uint32_t>(y * 8 + x);
      EXPECT_EQ(picture[y * 8 + x], expected) << x << "," << y;
    }
}

// Posted window messages come out in posting order, with the quit message last. Only the two key
// messages are dispatched to RecordingProc.
TEST_F(Window, PostedMessagesComeInOrderAndDispatchToTheWindow) {
  PostMessageA(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(window_, WM_KEYUP, VK_ESCAPE, 0);
  PostQuitMessage(3);
  MSG message;
  std::vector<UINT> seen;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    seen.push_back(message.message);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_QUIT}));
  EXPECT_EQ(received.size(), 2u);  // the quit message belongs to the thread
}

// PM_NOREMOVE leaves the message queued. A filter range that excludes WM_KEYDOWN finds nothing. A
// window-and-range filter that includes it removes it, after which the queue is empty.
TEST_F(Window, PeekWithoutRemoveAndFiltersLeaveMessagesQueued) {
  PostMessageA(window_, WM_KEYDOWN, 'A', 0);
  MSG message;
  EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
  EXPECT_TRUE(PeekMessageA(&message, window_, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(message.wParam, WPARAM{'A'});
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

// SendMessageA delivers synchronously, so `received` already holds the whole chain when checked.
TEST_F(Window, AltF4BecomesACloseCommandThatTheWindowMayRefuse) {
  SendMessageA(window_, WM_SYSKEYDOWN, VK_F4, 0);
  // The default handling turned it into WM_SYSCOMMAND, then (default again) WM_CLOSE,
  // which destroyed nothing because the test's procedure does not pass WM_CLOSE on.
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SYSKEYDOWN, VK_F4}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}};
  EXPECT_EQ(received, expected);
}

// The handle is copied before destruction. Afterwards every call on it fails: DestroyWindow and
// ShowWindow return false, and SendMessageA returns 0.
TEST_F(Window, RefusesHandlesItDidNotMake) {
  HWND stale = window_;
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_FALSE(DestroyWindow(stale));
  EXPECT_EQ(SendMessageA(stale, WM_KEYDOWN, 0, 0), 0);
  EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
}

// Letters and digits map to their uppercase character codes; a key without a platform code maps to
// 0.
TEST(VirtualKeys, MapSdlKeysToThePlatformCodes) {
  struct Case {
    SDL_Keycode key;
    BYTE vk;
  } cases[] = {{SDLK_ESCAPE, VK_ESCAPE}, {SDLK_a, 'A'},        {SDLK_z, 'Z'},
               {SDLK_0, '0'},            {SDLK_F4, VK_F4},     {SDLK_RETURN, VK_RETURN},
               {SDLK_LALT, VK_MENU},     {SDLK_KP_5, 0x65},    {SDLK_UP, VK_UP},
               {SDLK_SPACE, VK_SPACE},   {SDLK_APPLICATION, 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

// Set, the virtual clock is returned exactly, even at the largest DWORD. Cleared, the real tick
// must move at least 15 ms across a 20 ms delay.
TEST(TickCount, FollowsTheVirtualClockWhenSetAndMovesOnWithoutIt) {
  SetVirtualTickCount(0xFFFFFFFFu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  ClearVirtualTickCount();
  DWORD a = GetTickCount();
  SDL_Delay(20);
  DWORD b = GetTickCount();
  // Unsigned subtraction keeps the difference right even if the counter wraps between the two
  // reads.
  EXPECT_GE(static_cast<DWORD>(b - a), 15u);
}

// Three controls: a drop-down combo box with id 10, an auto check box with id 11 and a push button
// with id 12.
const DialogItemTemplate kItems[] = {
    {DialogItemClass::ComboBox, 10, nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 10, 10, 0},
    {DialogItemClass::Button, 11, "&Check", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, 0},
    {DialogItemClass::Button, 12, "&Push", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, 0},
};
// The template holds kItems with a count of 3.
const DialogTemplate kTemplate = {0, 0, 0, 50, 50, "t", "f", 8, kItems, 3};

// A dialog procedure that handles no message.
INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Combo box indices, selection tracking and error returns, then check boxes, then ending and
// destroying the dialog.
TEST(DialogRecord, ComboListsInsertSelectAndReportErrors) {
  HWND dialog = CreateDialogRecord(&kTemplate, QuietProc, 0);
  ASSERT_NE(dialog, nullptr);
  auto send = [&](UINT message, WPARAM w, const char* text = nullptr) {
    return SendDlgItemMessageA(dialog, 10, message, w, reinterpret_cast<LPARAM>(text));
  };
  EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR);
  EXPECT_EQ(send(CB_INSERTSTRING, 0, "b"), 0);
  EXPECT_EQ(send(CB_INSERTSTRING, 0, "a"), 0);
  // An index of -1 appends: after "a" and "b", "c" lands at index 2.
  EXPECT_EQ(send(CB_INSERTSTRING, static_cast<WPARAM>(-1), "c"), 2);
  // An index past the end, here 9 with three entries, fails, and so does a null text.
  EXPECT_EQ(send(CB_INSERTSTRING, 9, "x"), CB_ERR);
  EXPECT_EQ(send(CB_INSERTSTRING, 0, nullptr), CB_ERR);
  EXPECT_EQ(send(CB_GETCOUNT, 0), 3);
  // The list is a, b, c, so selecting 1 selects "b". Inserting "first" at 0 shifts "b" to index 2.
  EXPECT_EQ(send(CB_SETCURSEL, 1), 1);
  EXPECT_EQ(send(CB_INSERTSTRING, 0, "first"), 0);  // the selection moves with its entry
  EXPECT_EQ(send(CB_GETCURSEL, 0), 2);
  // Selecting a nonexistent index 7 fails and also leaves no selection.
  EXPECT_EQ(send(CB_SETCURSEL, 7), CB_ERR);
  EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR);

  EXPECT_TRUE(CheckDlgButton(dialog, 11, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_CHECKED);
  EXPECT_FALSE(CheckDlgButton(dialog, 12, BST_CHECKED));  // a push button has no check
  EXPECT_FALSE(CheckDlgButton(dialog, 99, BST_CHECKED));
  // A message to an unknown item id returns 0.
  EXPECT_EQ(SendDlgItemMessageA(dialog, 99, CB_GETCOUNT, 0, 0), 0);

  // DialogEnded reports false until EndDialog, then gives back EndDialog's value. Once the dialog
  // is destroyed, EndDialog refuses it.
  INT_PTR result = 0;
  EXPECT_FALSE(DialogEnded(dialog, &result));
  EXPECT_TRUE(EndDialog(dialog, 7));
  EXPECT_TRUE(DialogEnded(dialog, &result));
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(DestroyWindow(dialog));
  EXPECT_FALSE(EndDialog(dialog, 1));
}

// Both an instance without resources and a null instance make DialogBoxParamA return -1.
TEST(DialogBox, FailsWithoutATemplateOrDisplay) {
  HINSTANCE__ empty{nullptr, 0, nullptr, 0};
  EXPECT_EQ(DialogBoxParamA(&empty, MAKEINTRESOURCEA(101), nullptr, QuietProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(101), nullptr, QuietProc, 0), -1);
}

}  // namespace
