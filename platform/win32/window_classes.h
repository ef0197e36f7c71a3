// Registered window classes, for the window layers that make windows of them.
// Depends on wintypes.h. Limits: classes are known by name only (not by atom).
#pragma once

#include "platform/win32/wintypes.h"

// The window procedure of the registered class `className`; null for an unknown class or
// a name given as an atom.
WNDPROC FindClassWindowProc(LPCSTR className);
