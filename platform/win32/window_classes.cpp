// Window classes (RegisterClassExA, UnregisterClassA) and the icons and stock objects a
// class names, shared by the desktop and browser window layers: none of it draws.
// Depends on win32.h and window_classes.h. Limits: one thread; classes are named by
// string; system icons are one placeholder handle, stock objects placeholders too.
#include "platform/win32/window_classes.h"

#include <cstdint>
#include <map>
#include <string>

#include "platform/win32/win32.h"

namespace {

std::map<std::string, WNDCLASSEXA>& Classes() {
  static std::map<std::string, WNDCLASSEXA> classes;
  return classes;
}

ATOM nextAtom = 0xC000;

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
      !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    return 0;
  std::string name = windowClass->lpszClassName;
  if (Classes().count(name)) return 0;  // already registered
  WNDCLASSEXA info = *windowClass;
  info.lpszClassName = nullptr;  // the caller's string may not outlive the call
  Classes()[name] = info;
  return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  return Classes().erase(className) ? TRUE : FALSE;
}

WNDPROC FindClassWindowProc(LPCSTR className) {
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  auto found = Classes().find(className);
  return found == Classes().end() ? nullptr : found->second.lpfnWndProc;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // System icons are named by number; the window manager or the page draws its own.
  static HICON__* const applicationIcon = reinterpret_cast<HICON__*>(std::uintptr_t{1});
  return IS_INTRESOURCE(name) ? applicationIcon : nullptr;
}

HGDIOBJ GetStockObject(int object) {
  static int stockObjects[32];
  return object >= 0 && object < 32 ? &stockObjects[object] : nullptr;
}
