// The thread's two message queues, shared by the desktop and browser layers: messages
// posted with PostMessageA, then input (keys, close requests, paints) that each layer
// queues from its own events. Depends on wintypes.h. Limits: one thread.
#pragma once

#include "platform/win32/wintypes.h"

// Puts an input message behind the ones already queued.
void QueueInputMessage(const MSG& message);
void ClearInputMessages();

// A key message as the platform sends it: WM_(SYS)KEYDOWN/UP for `vk`, repeat count 1,
// the scan code in bits 16-23, the context (Alt) bit, the previous-state and transition
// bits; stamped with GetTickCount.
MSG KeyMessage(HWND window, BYTE vk, BYTE scanCode, bool down, bool repeat, bool system);

// Lets a layer hold back input: `admit` is asked about each input message that matches the
// filter before it is handed out (false: it and all input behind it wait), `taken` is told
// of each input message removed from its queue.
struct InputGate {
  bool (*admit)(const MSG& message) = nullptr;
  void (*taken)(const MSG& message) = nullptr;
};

// PeekMessageA's search: the first message of `window` (null: any) within
// [filterMin, filterMax] (both 0: any), posted messages before input; removed with
// PM_REMOVE. FALSE when none is there.
BOOL TakeQueuedMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax,
                       UINT removeMsg, const InputGate& gate = {});
