/*
 * Runs the modal setup dialog and copies its choices into DemoSettings. SetupDialog blocks in
 * DialogBoxParamA until the procedure ends the dialog. On WM_INITDIALOG, InitControls fills the
 * buttons and three lists from the current settings and the audio library's devices. OK reads
 * every control back; Cancel only clears run.
 */
#include "app/setup_dialog.h"

#include "app/settings.h"
#include "platform/bass/bass.h"
#include "platform/win32/win32.h"
#include "res/resource_ids.h"

void SetupDialog(HINSTANCE instance) {
  DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETUP), nullptr, SetupDialogProc, 0);
}

namespace {

void InitControls(HWND dialog) {
  CheckDlgButton(dialog, DemoSettings.fullScreen ? IDC_FULLSCREEN : IDC_WINDOWED, BST_CHECKED);
  if (DemoSettings.noSound) CheckDlgButton(dialog, IDC_NOSOUND, BST_CHECKED);

  char* description = nullptr;
  // Stops at the first number the library refuses; inserting at position i keeps each list index
  // equal to the library's device number.
  for (int i = 0; BASS_GetDeviceDescription(i, &description); ++i)
    SendDlgItemMessageA(dialog, IDC_SOUNDDEVICE, CB_INSERTSTRING, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(description));
  // Always the first device, whatever soundDevice holds.
  SendDlgItemMessageA(dialog, IDC_SOUNDDEVICE, CB_SETCURSEL, 0, 0);

  SendDlgItemMessageA(dialog, IDC_BITDEPTH, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("16 bpp"));
  SendDlgItemMessageA(dialog, IDC_BITDEPTH, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("32 bpp"));
  // bitDepth is still the list index (0 or 1) here; BeginShow later turns it into 16 or 32, so the
  // dialog must run first.
  SendDlgItemMessageA(dialog, IDC_BITDEPTH, CB_SETCURSEL, static_cast<WPARAM>(DemoSettings.bitDepth), 0);

  static const char* const kDeviceTypes[] = {"HAL (Hardware T&L)", "HAL (Software T&L)",
                                             "Reference Rasterizer"};
  // Three entries, matching kDeviceTypes and deviceType values 0 to 2.
  for (WPARAM i = 0; i < 3; ++i)
    SendDlgItemMessageA(dialog, IDC_DEVICETYPE, CB_INSERTSTRING, i,
                        reinterpret_cast<LPARAM>(kDeviceTypes[i]));
  SendDlgItemMessageA(dialog, IDC_DEVICETYPE, CB_SETCURSEL,
                      static_cast<WPARAM>(DemoSettings.deviceType), 0);
}

std::int32_t Selection(HWND dialog, int id) {
  // CB_ERR (-1) when nothing is selected, passed on unchanged.
  return static_cast<std::int32_t>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

}  // namespace

INT_PTR SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    InitControls(dialog);
  } else if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK:
        DemoSettings.run = true;
        // Full screen unless Windowed is checked, so with neither button checked the show runs
        // full screen.
        DemoSettings.fullScreen = IsDlgButtonChecked(dialog, IDC_WINDOWED) != BST_CHECKED;
        DemoSettings.noSound = IsDlgButtonChecked(dialog, IDC_NOSOUND) == BST_CHECKED;
        DemoSettings.soundDevice = Selection(dialog, IDC_SOUNDDEVICE);
        // A -1 from an empty selection is stored as is; BeginShow then maps any value other than 0
        // to 32.
        DemoSettings.bitDepth = Selection(dialog, IDC_BITDEPTH);
        DemoSettings.deviceType = Selection(dialog, IDC_DEVICETYPE);
        EndDialog(dialog, IDOK);
        break;
      // The other settings stay as they were; DemoMain sees run false and returns without starting
      // the show.
      case IDCANCEL:
        DemoSettings.run = false;
        EndDialog(dialog, IDCANCEL);
        break;
      default:
        break;
    }
  }
  return FALSE;  // the dialog manager sets no initial focus
}
