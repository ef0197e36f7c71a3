// The show's window in the browser: one canvas on the page (the "stage"), shown while the
// show runs. Window classes and procedures behave as on the desktop; pictures presented
// to the window are kept as its client area and drawn into the canvas's 2D context.
// Depends on emscripten.h and the page's script (page/page.js: Module.page). Limits: one
// top-level window at a time is shown; full screen needs the page's user gesture, which
// the page asks for when RUN is pressed, so a later request may be refused by the browser.
#include <emscripten.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/web/web_window.h"

namespace {

struct ClassRecord {
  WNDCLASSEXA info;
};

std::map<std::string, ClassRecord>& Classes() {
  static std::map<std::string, ClassRecord> classes;
  return classes;
}

std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
}

ATOM nextAtom = 0xC000;
bool headless = false;

RECT Clip(const RECT* r, int width, int height) {
  RECT full{0, 0, width, height};
  if (!r) return full;
  return RECT{std::max<LONG>(r->left, 0), std::max<LONG>(r->top, 0),
              std::min<LONG>(r->right, width), std::min<LONG>(r->bottom, height)};
}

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

void RegisterWindowRecord(HWND window) { Windows().push_back(window); }

void ForgetWindowRecord(HWND window) {
  auto& all = Windows();
  all.erase(std::remove(all.begin(), all.end(), window), all.end());
}

bool IsWindowRecord(HWND window) {
  auto& all = Windows();
  return window && std::find(all.begin(), all.end(), window) != all.end();
}

void UseHeadlessVideo() { headless = true; }
bool IsHeadlessVideo() { return headless; }

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
      !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    return 0;
  std::string name = windowClass->lpszClassName;
  if (Classes().count(name)) return 0;  // already registered
  ClassRecord record{*windowClass};
  record.info.lpszClassName = nullptr;
  Classes()[name] = record;
  return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  return Classes().erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int, int,
                     int width, int height, HWND parent, HMENU, HINSTANCE, void*) {
  if (!className || IS_INTRESOURCE(className) || parent) return nullptr;
  auto found = Classes().find(className);
  if (found == Classes().end() || width <= 0 || height <= 0) return nullptr;
  auto* window = new HWND__;
  window->kind = HWND__::Kind::Window;
  window->wndProc = found->second.info.lpfnWndProc;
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

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowRecord(window)) return 0;
  if (window->kind == HWND__::Kind::Dialog)
    return window->dlgProc ? window->dlgProc(window, message, wParam, lParam) : 0;
  return window->wndProc ? window->wndProc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PAINT:
      UpdateWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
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

int GetSystemMetrics(int index) {
  // The screen in device pixels, as the desktop reports its mode.
  if (index == SM_CXSCREEN)
    return EM_ASM_INT({ return Math.round(screen.width * (window.devicePixelRatio || 1)); });
  if (index == SM_CYSCREEN)
    return EM_ASM_INT({ return Math.round(screen.height * (window.devicePixelRatio || 1)); });
  return 0;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  static HICON__* const applicationIcon = reinterpret_cast<HICON__*>(std::uintptr_t{1});
  return IS_INTRESOURCE(name) ? applicationIcon : nullptr;
}

HGDIOBJ GetStockObject(int object) {
  static int stockObjects[32];
  return object >= 0 && object < 32 ? &stockObjects[object] : nullptr;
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
  RECT from = Clip(src, width, height);
  RECT to = Clip(dst, window->width, window->height);
  const LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
  const LONG toW = to.right - to.left, toH = to.bottom - to.top;
  if (fromW > 0 && fromH > 0 && toW > 0 && toH > 0) {
    // Nearest-pixel stretch; equal sizes (the show's case) copy pixel for pixel.
    std::vector<LONG> columns;
    if (fromW != toW)
      for (LONG x = 0; x < toW; ++x)
        columns.push_back(from.left + static_cast<LONG>(static_cast<long long>(x) * fromW / toW));
    for (LONG y = 0; y < toH; ++y) {
      LONG sy = from.top + static_cast<LONG>(static_cast<long long>(y) * fromH / toH);
      const std::uint32_t* row = pixels + static_cast<std::size_t>(sy) * width;
      std::uint32_t* out =
          window->picture.data() + static_cast<std::size_t>(to.top + y) * window->width + to.left;
      for (LONG x = 0; x < toW; ++x)
        out[x] = row[fromW == toW ? from.left + x : columns[static_cast<std::size_t>(x)]] & 0x00FFFFFFu;
    }
  }
  DrawPicture(window);
}

bool ReadWindowPicture(HWND window, int* width, int* height, const std::uint32_t** pixels) {
  if (!IsWindowRecord(window) || window->kind != HWND__::Kind::Window) return false;
  *width = window->width;
  *height = window->height;
  *pixels = window->picture.data();
  return true;
}
