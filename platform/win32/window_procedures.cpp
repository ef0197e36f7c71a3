// Sending messages to window and dialog procedures (SendMessageA) and the default window
// procedure (DefWindowProcA), shared by the desktop and browser window layers.
// Depends on win32.h, window_list.h and window_procedures.h; painting and destroying go
// through the layer's UpdateWindow and DestroyWindow. Limits: one thread, no hooks.
#include "platform/win32/window_procedures.h"

#include "platform/win32/win32.h"
#include "platform/win32/window_list.h"

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowRecord(window)) return 0;
  const WindowProcedures& procedures = ProceduresOf(window);
  if (procedures.kind == WindowProcedures::Kind::Dialog)
    return procedures.dlgProc ? procedures.dlgProc(window, message, wParam, lParam) : 0;
  return procedures.wndProc ? procedures.wndProc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PAINT:
      UpdateWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 asks the window to close through its system menu.
      if (wParam == VK_F4) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}
