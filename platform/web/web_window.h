// What a window handle points at in the browser: the show's canvas on the page, or the
// setup dialog as an HTML form. Private to platform/web. Depends on win32.h's types,
// window_list.h (every live window and dialog; handles not listed are refused) and
// window_procedures.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/window_list.h"
#include "platform/win32/window_procedures.h"

struct HWND__ : WindowProcedures {
  int width = 0, height = 0;           // client area, the canvas's pixel size
  std::vector<std::uint32_t> picture;  // the client area as last presented (0x00RRGGBB)
  std::vector<std::uint8_t> rgba;      // the same, as the canvas wants it
  void (*dialogEnded)(INT_PTR result) = nullptr;
  bool ended = false;  // EndDialog was called
  INT_PTR dialogResult = 0;
};

// Keyboard input from the page goes to `window` from now on (null: to nobody).
void RouteKeysTo(HWND window);
