// The part of a window record that message dispatch reads: whether the handle is a
// top-level window or a dialog, and its procedure. Each window layer's HWND__ derives from
// WindowProcedures and defines ProceduresOf. Depends on wintypes.h.
#pragma once

#include "platform/win32/wintypes.h"

struct WindowProcedures {
  enum class Kind { Window, Dialog } kind = Kind::Window;
  WNDPROC wndProc = nullptr;  // for Kind::Window
  DLGPROC dlgProc = nullptr;  // for Kind::Dialog
};

// The procedures of a live window record; defined by the window layer, which knows HWND__.
WindowProcedures& ProceduresOf(HWND window);
