// The virtual tick that SetVirtualTickCount sets and GetTickCount answers with while it is
// set, shared by the desktop and browser clocks. Depends on wintypes.h.
#pragma once

#include "platform/win32/wintypes.h"

// Whether a virtual tick is set; if so, `tick` gets it.
bool ReadVirtualTickCount(DWORD* tick);
