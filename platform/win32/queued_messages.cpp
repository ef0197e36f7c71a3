// The posted and input message queues and the calls over them that do not depend on where
// input comes from: PostMessageA, PostQuitMessage, PeekMessage's filtering,
// TranslateMessage and DispatchMessageA. Shared by the desktop and browser layers, which
// define PeekMessageA: they queue their input, then call TakeQueuedMessage.
// Depends on win32.h and queued_messages.h. Limits: one thread; no character messages.
#include "platform/win32/queued_messages.h"

#include <deque>

#include "platform/win32/win32.h"

namespace {

std::deque<MSG>& Posted() {
  static std::deque<MSG> posted;
  return posted;
}

std::deque<MSG>& Input() {
  static std::deque<MSG> input;
  return input;
}

bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

}  // namespace

void QueueInputMessage(const MSG& message) { Input().push_back(message); }

void ClearInputMessages() { Input().clear(); }

MSG KeyMessage(HWND window, BYTE vk, BYTE scanCode, bool down, bool repeat, bool system) {
  MSG out{};
  out.hwnd = window;
  out.time = GetTickCount();
  out.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  out.wParam = vk;
  LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode) << 16);
  if (system) lParam |= LPARAM{1} << 29;
  if (repeat || !down) lParam |= LPARAM{1} << 30;
  if (!down) lParam |= LPARAM{1} << 31;
  out.lParam = lParam;
  return out;
}

BOOL TakeQueuedMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax,
                       UINT removeMsg, const InputGate& gate) {
  if (!message) return FALSE;
  // Input waits behind posted messages, as on the platform.
  for (auto* queue : {&Posted(), &Input()}) {
    const bool input = queue == &Input();
    for (auto it = queue->begin(); it != queue->end(); ++it) {
      if ((window && it->hwnd != window) || !InFilter(it->message, filterMin, filterMax))
        continue;
      if (input && gate.admit && !gate.admit(*it)) break;
      *message = *it;
      if (removeMsg & PM_REMOVE) {
        if (input && gate.taken) gate.taken(*it);
        queue->erase(it);
      }
      return TRUE;
    }
  }
  return FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG posted{};
  posted.hwnd = window;
  posted.message = message;
  posted.wParam = wParam;
  posted.lParam = lParam;
  posted.time = GetTickCount();
  Posted().push_back(posted);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL TranslateMessage(const MSG* message) {
  // Character messages are not needed by anything here; report whether it was a key.
  return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message || !message->hwnd) return 0;  // thread messages such as WM_QUIT
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}
