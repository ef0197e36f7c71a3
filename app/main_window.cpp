#include "app/main_window.h"

#include "app/error_report.h"
#include "app/settings.h"
#include "platform/win32/win32.h"

HWND MainWindow = nullptr;

bool CreateMainWindow(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_APPLICATION_ID));
  windowClass.hIconSm = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_APPLICATION_ID));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = "DX8 WinClass";
  if (RegisterClassExA(&windowClass) == 0) {
    ReportError("Failed to register the window class");
    return false;
  }
  // Integer division rounds toward zero, also for a screen smaller than the window.
  int x = (GetSystemMetrics(SM_CXSCREEN) - 640) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - 480) / 2;
  MainWindow = CreateWindowExA(0, "DX8 WinClass", "ve8vozu", WS_POPUP, x, y, 640, 480, nullptr,
                               nullptr, instance, nullptr);
  if (!MainWindow) {
    ReportError("Failed to create the window");
    return false;
  }
  return true;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
      // The frame loop does not stop for the quit message; Escape or the song's end do.
      PostQuitMessage(0);
      return 0;
    case WM_SYSCOMMAND:
      // Screen saver, monitor power-down, move, minimise and Alt+F4 all stay away.
      return 0;
    case WM_KEYDOWN:
      if (wParam < 256) KeyState[wParam] = 1;
      return 0;
    case WM_KEYUP:
      if (wParam < 256) KeyState[wParam] = 0;
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
