// PeekMessageA on the desktop: SDL events turned into the window messages the platform
// would send (keys with virtual-key codes, close requests, paints) join the input queue of
// queued_messages.cpp, which hands out posted messages first.
#include <SDL.h>

#include "platform/win32/queued_messages.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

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
      *out = KeyMessage(window, vk, static_cast<BYTE>(event.key.keysym.scancode & 0xFF), down,
                        event.key.repeat != 0, system);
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
        window->surroundShown = false;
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

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!message) return FALSE;
  // Input waits behind posted messages, as on the platform.
  if (EnsureSdlVideo()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      MSG translated;
      if (Translate(event, &translated)) QueueInputMessage(translated);
    }
  }
  return TakeQueuedMessage(message, window, filterMin, filterMax, removeMsg);
}
