// The message queue in the browser: posted messages first, then the page's keyboard
// events (through emscripten's html5.h) turned into the key messages the platform sends.
// The browser gives the keys' Windows virtual-key codes (KeyboardEvent.keyCode) directly.
// Depends on emscripten/html5.h and web_window.h. Limits: keys go to the one live
// top-level window; leaving full screen by the browser's own Escape (which the page never
// sees as a key) is reported as an Escape press, so that it ends the show as Escape does.
// A key released within one frame of its press (a quick tap while frames are slow) would
// be pressed and released in the same round of PeekMessage calls and never be seen down:
// its release waits for the next round (a round ends when PeekMessage finds nothing).
#include <emscripten/html5.h>

#include <bitset>
#include <deque>

#include "platform/web/web_window.h"

namespace {

std::deque<MSG>& Posted() {
  static std::deque<MSG> posted;
  return posted;
}

std::deque<MSG>& Input() {
  static std::deque<MSG> input;
  return input;
}

bool listening = false;
HWND keyWindow = nullptr;  // the top-level window that gets the keys
bool wasFullscreen = false;

// Keys whose press was handed out in the current round of PeekMessage calls.
std::bitset<256> pressedThisRound;

bool IsRelease(const MSG& m) { return m.message == WM_KEYUP || m.message == WM_SYSKEYUP; }
bool IsPress(const MSG& m) { return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN; }

bool InFilter(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

void QueueKey(BYTE vk, bool down, bool repeat, bool alt) {
  if (!IsWindowRecord(keyWindow)) return;
  const bool system = alt || vk == VK_MENU;
  MSG out{};
  out.hwnd = keyWindow;
  out.time = GetTickCount();
  out.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  out.wParam = vk;
  LPARAM lParam = 1;
  if (system) lParam |= LPARAM{1} << 29;
  if (repeat || !down) lParam |= LPARAM{1} << 30;
  if (!down) lParam |= LPARAM{1} << 31;
  out.lParam = lParam;
  Input().push_back(out);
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

}  // namespace

void RouteKeysTo(HWND window) {
  ListenOnce();
  keyWindow = window;
  Input().clear();
  wasFullscreen = false;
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

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!message) return FALSE;
  // Input waits behind posted messages, as on the platform.
  for (auto* queue : {&Posted(), &Input()}) {
    for (auto it = queue->begin(); it != queue->end(); ++it) {
      if ((window && it->hwnd != window) || !InFilter(it->message, filterMin, filterMax))
        continue;
      const std::size_t key = it->wParam & 0xFF;
      if (queue == &Input() && IsRelease(*it) && pressedThisRound[key]) break;  // next round
      *message = *it;
      if (removeMsg & PM_REMOVE) {
        if (queue == &Input() && IsPress(*it)) pressedThisRound[key] = true;
        queue->erase(it);
      }
      return TRUE;
    }
  }
  pressedThisRound.reset();
  return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
  return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message || !message->hwnd) return 0;  // thread messages such as WM_QUIT
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}
