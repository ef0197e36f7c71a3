// Message boxes through SDL; standard error where no display can show one.
#include <SDL.h>

#include <cstdio>

#include "platform/win32/win32.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  const char* body = text ? text : "";
  const char* title = caption ? caption : "Error";
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & MB_ICONMASK) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & MB_ICONMASK) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  // No owner window: the box stands on its own, above whatever else is on the screen.
  if (IsHeadlessVideo() || SDL_ShowSimpleMessageBox(flags, title, body, nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", title, body);
  return IDOK;
}
