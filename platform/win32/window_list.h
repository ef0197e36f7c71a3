// The list of live window and dialog handles that the window layers share: a handle not
// listed is refused by every call. Depends on wintypes.h only (HWND stays opaque here).
// Limits: one thread; a linear list, meant for the handful of windows the show makes.
#pragma once

#include <vector>

#include "platform/win32/wintypes.h"

void RegisterWindowRecord(HWND window);
// Takes the handle off the list; the caller frees what it points at.
void ForgetWindowRecord(HWND window);
bool IsWindowRecord(HWND window);
// The live handles in the order they were registered.
const std::vector<HWND>& WindowRecords();
