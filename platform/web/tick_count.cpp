// The millisecond tick in the browser: the page's monotonic clock (performance.now), or a
// virtual one that the page's single-frame and start-at modes drive
// (platform/win32/virtual_tick.cpp).
// Depends on emscripten.h. Limits: the browser may coarsen the clock (to 0.1 ms or more).
#include <emscripten.h>

#include <cmath>

#include "platform/win32/virtual_tick.h"
#include "platform/win32/win32.h"

DWORD GetTickCount() {
  DWORD tick = 0;
  if (ReadVirtualTickCount(&tick)) return tick;
  // Unsigned arithmetic wraps at 2^32 like the platform's counter.
  return static_cast<DWORD>(static_cast<unsigned long long>(std::floor(emscripten_get_now())));
}
