// The thread's message queue: posted messages first, then SDL events turned into the
// window messages the platform would send (keys with virtual-key codes, close requests).
#include <SDL.h>

#include <deque>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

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

// Turns one SDL event into a message; false when it means nothing to the show's windows.
bool Translate(const SDL_Event& event, MSG* out) {
  *out = MSG{};
  out->time = GetTickCount();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND window = FindWindowOfSdlId(event.key.windowID);
      BYTE vk = VirtualKeyOf(event.key.keysym.sym);
      if (!window || vk == 0) return false;
      // With Alt held (or for Alt itself) the platform sends the system-key messages.
      bool system = (event.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
      bool down = event.type == SDL_KEYDOWN;
      out->hwnd = window;
      out->message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
      out->wParam = vk;
      LPARAM lParam = 1 | (static_cast<LPARAM>(event.key.keysym.scancode & 0xFF) << 16);
      if (system) lParam |= LPARAM{1} << 29;
      if (event.key.repeat || !down) lParam |= LPARAM{1} << 30;
      if (!down) lParam |= LPARAM{1} << 31;
      out->lParam = lParam;
      return true;
    }
    case SDL_WINDOWEVENT: {
      HWND window = FindWindowOfSdlId(event.window.windowID);
      if (!window) return false;
      out->hwnd = window;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        // The close box and the window manager's close both come through the system menu.
        out->message = WM_SYSCOMMAND;
        out->wParam = SC_CLOSE;
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        out->message = WM_PAINT;
        return true;
      }
      return false;
    }
    default:
      // SDL_QUIT follows the last window's close request; the close request stands for it.
      return false;
  }
}

}  // namespace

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
  if (EnsureSdlVideo()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      MSG translated;
      if (Translate(event, &translated)) Input().push_back(translated);
    }
  }
  for (auto* queue : {&Posted(), &Input()}) {
    for (auto it = queue->begin(); it != queue->end(); ++it) {
      if ((window && it->hwnd != window) || !InFilter(it->message, filterMin, filterMax))
        continue;
      *message = *it;
      if (removeMsg & PM_REMOVE) queue->erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
  // Character messages are not needed by anything here; report whether it was a key.
  return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message || !message->hwnd) return 0;  // thread messages such as WM_QUIT
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}
