// PeekMessageA in the browser: the page's keyboard events (through emscripten's html5.h)
// turned into the key messages the platform sends join the input queue of
// platform/win32/queued_messages.cpp, which hands out posted messages first.
// The browser gives the keys' Windows virtual-key codes (KeyboardEvent.keyCode) directly.
// Depends on emscripten/html5.h, web_window.h and queued_messages.h. Limits: keys go to the
// one live top-level window; leaving full screen by the browser's own Escape (which the
// page never sees as a key) is reported as an Escape press, so that it ends the show as
// Escape does.
// A key released within one frame of its press (a quick tap while frames are slow) would
// be pressed and released in the same round of PeekMessage calls and never be seen down:
// its release waits for the next round (a round ends when PeekMessage finds nothing).
#include <emscripten/html5.h>

#include <bitset>

#include "platform/web/web_window.h"
#include "platform/win32/queued_messages.h"

namespace {

bool listening = false;
HWND keyWindow = nullptr;  // the top-level window that gets the keys
bool wasFullscreen = false;

// Keys whose press was handed out in the current round of PeekMessage calls.
std::bitset<256> pressedThisRound;

bool IsRelease(const MSG& m) { return m.message == WM_KEYUP || m.message == WM_SYSKEYUP; }
bool IsPress(const MSG& m) { return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN; }

void QueueKey(BYTE vk, bool down, bool repeat, bool alt) {
  if (!IsWindowRecord(keyWindow)) return;
  const bool system = alt || vk == VK_MENU;
  QueueInputMessage(KeyMessage(keyWindow, vk, 0, down, repeat, system));
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
  if (!IsWindowRecord(keyWindow)) return EM_FALSE;  // the page's own controls have the keys
  const unsigned long code = event->keyCode;
  if (code == 0 || code > 255) return EM_FALSE;
  QueueKey(static_cast<BYTE>(code), type == EMSCRIPTEN_EVENT_KEYDOWN, event->repeat != 0,
           event->altKey != 0);
  return EM_TRUE;  // the show has the keyboard: no scrolling, no browser shortcuts
}

EM_BOOL OnFullscreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
  const bool now = event->isFullscreen != 0;
  if (wasFullscreen && !now) {
    QueueKey(VK_ESCAPE, true, false, false);
    QueueKey(VK_ESCAPE, false, false, false);
  }
  wasFullscreen = now;
  return EM_FALSE;
}

void ListenOnce() {
  if (listening) return;
  listening = true;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                           OnFullscreenChange);
}

// A release waits while its key's press was handed out in this round.
bool AdmitInput(const MSG& m) { return !(IsRelease(m) && pressedThisRound[m.wParam & 0xFF]); }

void TakenInput(const MSG& m) {
  if (IsPress(m)) pressedThisRound[m.wParam & 0xFF] = true;
}

}  // namespace

void RouteKeysTo(HWND window) {
  ListenOnce();
  keyWindow = window;
  ClearInputMessages();
  wasFullscreen = false;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!message) return FALSE;
  static const InputGate gate{AdmitInput, TakenInput};
  if (TakeQueuedMessage(message, window, filterMin, filterMax, removeMsg, gate)) return TRUE;
  pressedThisRound.reset();
  return FALSE;
}
