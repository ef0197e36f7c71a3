// The list of live window and dialog handles, shared by the desktop and browser window
// layers. Depends on window_list.h only. Limits: one thread.
#include "platform/win32/window_list.h"

#include <algorithm>

namespace {

std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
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

const std::vector<HWND>& WindowRecords() { return Windows(); }
