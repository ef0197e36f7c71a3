// The show's window in the browser: one canvas on the page (the "stage"), shown while the
// show runs. Window classes and procedures behave as on the desktop; pictures presented
// to the window are kept as its client area and drawn into the canvas's 2D context.
// Classes, the window list, message dispatch and the picture copy are the desktop's
// (platform/win32: window_classes, window_list, window_procedures, client_picture).
// Depends on emscripten.h and the page's script (page/page.js: Module.page). Limits: one
// top-level window at a time is shown; full screen needs the page's user gesture, which
// the page asks for when RUN is pressed, so a later request may be refused by the browser.
#include <emscripten.h>

#include "platform/web/web_window.h"
#include "platform/win32/client_picture.h"
#include "platform/win32/window_classes.h"

namespace {

bool headless = false;

// The canvas gets bytes in R, G, B, A order; the picture keeps 0x00RRGGBB.
void DrawPicture(HWND window) {
  if (headless) return;
  const std::size_t count = window->picture.size();
  window->rgba.resize(count * 4);
  std::uint8_t* out = window->rgba.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = window->picture[i];
    out[4 * i + 0] = static_cast<std::uint8_t>(p >> 16);
    out[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    out[4 * i + 2] = static_cast<std::uint8_t>(p);
    out[4 * i + 3] = 255;
  }
  EM_ASM({ Module.page.drawPicture($0, $1, $2); }, out, window->width, window->height);
}

}  // namespace

WindowProcedures& ProceduresOf(HWND window) { return *window; }

void UseHeadlessVideo() { headless = true; }
bool IsHeadlessVideo() { return headless; }

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int, int,
                     int width, int height, HWND parent, HMENU, HINSTANCE, void*) {
  if (parent) return nullptr;
  WNDPROC wndProc = FindClassWindowProc(className);
  if (!wndProc || width <= 0 || height <= 0) return nullptr;
  auto* window = new HWND__;
  window->kind = HWND__::Kind::Window;
  window->wndProc = wndProc;
  window->width = width;
  window->height = height;
  window->picture.assign(static_cast<std::size_t>(width) * height, 0);  // the black brush
  RegisterWindowRecord(window);
  RouteKeysTo(window);
  EM_ASM({ Module.page.prepareStage($0, $1, UTF8ToString($2)); }, width, height,
         windowName ? windowName : "");
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return FALSE;
  const bool show = showCommand != SW_HIDE && showCommand != SW_MINIMIZE &&
                    showCommand != SW_SHOWMINIMIZED;
  const int wasVisible = EM_ASM_INT({ return Module.page.showStage($0) ? 1 : 0; }, show ? 1 : 0);
  if (show) DrawPicture(window);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return FALSE;
  DrawPicture(window);
  return TRUE;
}

BOOL CloseWindow(HWND window) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return FALSE;
  // Minimising leaves full screen and hides the stage, so that a message that follows is
  // seen on the page.
  EM_ASM({
    Module.page.leaveFullscreen();
    Module.page.showStage(0);
  });
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  if (!IsWindowRecord(window)) return FALSE;
  SendMessageA(window, WM_DESTROY, 0, 0);
  ForgetWindowRecord(window);
  if (window->kind == HWND__::Kind::Window) {
    RouteKeysTo(nullptr);
    EM_ASM({ Module.page.showStage(0); });
  }
  delete window;
  return TRUE;
}

int GetSystemMetrics(int index) {
  // The screen in device pixels, as the desktop reports its mode.
  if (index == SM_CXSCREEN)
    return EM_ASM_INT({ return Math.round(screen.width * (window.devicePixelRatio || 1)); });
  if (index == SM_CYSCREEN)
    return EM_ASM_INT({ return Math.round(screen.height * (window.devicePixelRatio || 1)); });
  return 0;
}

int ShowCursor(BOOL show) {
  static int counter = 0;
  counter += show ? 1 : -1;
  EM_ASM({ Module.page.hideCursor($0); }, counter < 0 ? 1 : 0);
  return counter;
}

void SetWindowFullscreen(HWND window, bool fullScreen) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return;
  if (fullScreen)
    EM_ASM({ Module.page.enterFullscreen(); });
  else
    EM_ASM({ Module.page.leaveFullscreen(); });
}

int GetDisplayRefreshRate(HWND) { return 60; }  // the browser does not say

int GetDesktopBitDepth() {
  return EM_ASM_INT({ return screen.colorDepth == 16 ? 16 : 32; });
}

void PresentToWindow(HWND window, const std::uint32_t* pixels, int width, int height,
                     const RECT* src, const RECT* dst) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window || !pixels || width <= 0 ||
      height <= 0)
    return;
  CopyToClientPicture(window->picture.data(), window->width, window->height, pixels, width,
                      height, src, dst);
  DrawPicture(window);
}

// Presenting draws into the canvas, which the browser shows when the animation frame
// ends: nothing here waits for the display.
std::uint64_t GetLastPresentWaitNs(HWND) { return 0; }

// A browser window never has an OpenGL context of its own (WebGL 2 is the page's GL canvas,
// webgl_output.cpp): there is nothing to drop.
void ReleaseWindowGl(HWND) {}

bool ReadWindowPicture(HWND window, int* width, int* height, const std::uint32_t** pixels) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return false;
  *width = window->width;
  *height = window->height;
  *pixels = window->picture.data();
  return true;
}
