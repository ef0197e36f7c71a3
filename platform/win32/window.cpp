// Top-level windows over SDL2 windows, of the classes of window_classes.cpp.
#include <SDL.h>

#include "platform/win32/win32.h"
#include "platform/win32/window_classes.h"
#include "platform/win32/window_record.h"

WindowProcedures& ProceduresOf(HWND window) { return *window; }

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, void*) {
  if (parent) return nullptr;
  WNDPROC wndProc = FindClassWindowProc(className);
  if (!wndProc || width <= 0 || height <= 0) return nullptr;
  if (!EnsureSdlVideo()) return nullptr;

  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (WindowsWantGl()) flags |= SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* sdl = SDL_CreateWindow(windowName ? windowName : "", x, y, width, height, flags);
  if (!sdl) return nullptr;

  auto* window = new HWND__;
  window->kind = HWND__::Kind::Window;
  window->wndProc = wndProc;
  window->sdl = sdl;
  window->title = windowName ? windowName : "";
  window->width = width;
  window->height = height;
  window->picture.assign(static_cast<size_t>(width) * height, 0);  // the black brush
  RegisterWindowRecord(window);
  // The presenter is made with the window: for a renderer made later, SDL may rebuild the
  // native window at its first position and undo a move that covered the screen.
  MakeWindowGlContext(window);
  if (!IsHeadlessVideo()) EnsureWindowPresenter(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

HWND FindWindowOfSdlId(Uint32 id) {
  for (HWND window : WindowRecords())
    if (window->sdl && SDL_GetWindowID(window->sdl) == id) return window;
  return nullptr;
}

BOOL ShowWindow(HWND window, int showCommand) {
  if (!IsWindowRecord(window) || !window->sdl) return FALSE;
  FinishPresenting(window);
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
  if (!IsWindowRecord(window) || !window->sdl) return FALSE;
  RedrawWindowPicture(window);
  return TRUE;
}

BOOL CloseWindow(HWND window) {
  if (!IsWindowRecord(window) || !window->sdl) return FALSE;
  FinishPresenting(window);
  // A window covering the screen would hide the box that follows; leave that mode first.
  if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) SetWindowFullscreen(window, false);
  SDL_MinimizeWindow(window->sdl);
  SDL_PumpEvents();
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  if (!IsWindowRecord(window)) return FALSE;
  SendMessageA(window, WM_DESTROY, 0, 0);
  window->surfacePresenter.reset();  // shows what it was handed, then ends its thread
  ForgetWindowRecord(window);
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

void SetWindowFullscreen(HWND window, bool fullScreen) {
  if (!IsWindowRecord(window) || !window->sdl) return;
  FinishPresenting(window);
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
