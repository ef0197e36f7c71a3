// The setup dialog that fills DemoSettings before anything else starts.
#pragma once

#include "platform/win32/wintypes.h"

// Shows the dialog modally; when it cannot be shown, DemoSettings keeps its values.
void SetupDialog(HINSTANCE instance);
INT_PTR SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
