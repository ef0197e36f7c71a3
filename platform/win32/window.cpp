// Window classes and top-level windows over SDL2 windows.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/window_record.h"

namespace {

struct ClassRecord {
  WNDCLASSEXA info;
  std::string name;
};

std::map<std::string, ClassRecord>& Classes() {
  static std::map<std::string, ClassRecord> classes;
  return classes;
}

std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
}

bool IsLiveWindow(HWND window) {
  auto& all = Windows();
  return window && std::find(all.begin(), all.end(), window) != all.end();
}

ATOM nextAtom = 0xC000;

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
      !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    return 0;
  std::string name = windowClass->lpszClassName;
  if (Classes().count(name)) return 0;  // already registered
  ClassRecord record{*windowClass, name};
  record.info.lpszClassName = nullptr;
  Classes()[name] = record;
  return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  return Classes().erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, void*) {
  if (!className || IS_INTRESOURCE(className) || parent) return nullptr;
  auto found = Classes().find(className);
  if (found == Classes().end() || width <= 0 || height <= 0) return nullptr;
  if (!EnsureSdlVideo()) return nullptr;

  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (WindowsWantGl()) flags |= SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* sdl = SDL_CreateWindow(windowName ? windowName : "", x, y, width, height, flags);
  if (!sdl) return nullptr;

  auto* window = new HWND__;
  window->kind = HWND__::Kind::Window;
  window->wndProc = found->second.info.lpfnWndProc;
  window->sdl = sdl;
  window->title = windowName ? windowName : "";
  window->width = width;
  window->height = height;
  window->picture.assign(static_cast<size_t>(width) * height, 0);  // the black brush
  Windows().push_back(window);
  // The presenter is made with the window: for a renderer made later, SDL may rebuild the
  // native window at its first position and undo a move that covered the screen.
  MakeWindowGlContext(window);
  if (!IsHeadlessVideo()) EnsureWindowPresenter(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

HWND FindWindowOfSdlId(Uint32 id) {
  for (HWND window : Windows())
    if (window->sdl && SDL_GetWindowID(window->sdl) == id) return window;
  return nullptr;
}

BOOL ShowWindow(HWND window, int showCommand) {
  if (!IsLiveWindow(window) || !window->sdl) return FALSE;
  bool wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
  switch (showCommand) {
    case SW_HIDE: SDL_HideWindow(window->sdl); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: SDL_MinimizeWindow(window->sdl); break;
    default:
      SDL_ShowWindow(window->sdl);
      SDL_RaiseWindow(window->sdl);
      break;
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  if (!IsLiveWindow(window) || !window->sdl) return FALSE;
  RedrawWindowPicture(window);
  return TRUE;
}

BOOL CloseWindow(HWND window) {
  if (!IsLiveWindow(window) || !window->sdl) return FALSE;
  // A window covering the screen would hide the box that follows; leave that mode first.
  if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) SetWindowFullscreen(window, false);
  SDL_MinimizeWindow(window->sdl);
  SDL_PumpEvents();
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  if (!IsLiveWindow(window)) return FALSE;
  SendMessageA(window, WM_DESTROY, 0, 0);
  auto& all = Windows();
  all.erase(std::find(all.begin(), all.end(), window));
  if (window->texture) SDL_DestroyTexture(window->texture);
  if (window->renderer) SDL_DestroyRenderer(window->renderer);
  if (window->gl) {
    SDL_GL_MakeCurrent(window->sdl, nullptr);
    SDL_GL_DeleteContext(window->gl);
  }
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  delete window;
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  if (window->kind == HWND__::Kind::Dialog)
    return window->dlgProc ? window->dlgProc(window, message, wParam, lParam) : 0;
  return window->wndProc ? window->wndProc(window, message, wParam, lParam) : 0;
}

void RegisterWindowRecord(HWND window) { Windows().push_back(window); }

bool IsWindowRecord(HWND window) { return IsLiveWindow(window); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PAINT:
      UpdateWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 asks the window to close through its system menu.
      if (wParam == VK_F4) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // System icons are named by number; the window manager draws its own.
  static HICON__* const applicationIcon = reinterpret_cast<HICON__*>(std::uintptr_t{1});
  return IS_INTRESOURCE(name) ? applicationIcon : nullptr;
}

HGDIOBJ GetStockObject(int object) {
  static int stockObjects[32];
  return object >= 0 && object < 32 ? &stockObjects[object] : nullptr;
}

void SetWindowFullscreen(HWND window, bool fullScreen) {
  if (!IsLiveWindow(window) || !window->sdl) return;
  int display = SDL_GetWindowDisplayIndex(window->sdl);
  SDL_Rect screen;
  if (fullScreen && SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) == 0) {
    // Cover the screen by hand as well: without a window manager nobody acts on the
    // full-screen request, and the picture would be cut to the old window.
    SDL_SetWindowPosition(window->sdl, screen.x, screen.y);
    SDL_SetWindowSize(window->sdl, screen.w, screen.h);
  }
  SDL_SetWindowFullscreen(window->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullScreen) {
    SDL_SetWindowSize(window->sdl, window->width, window->height);
    SDL_SetWindowPosition(window->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}
