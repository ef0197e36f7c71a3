// The show's one window: a borderless 640x480 popup centred on the screen.
#pragma once

#include "platform/win32/wintypes.h"

extern HWND MainWindow;

// True when the window exists (hidden); false after a message.
bool CreateMainWindow(HINSTANCE instance);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
