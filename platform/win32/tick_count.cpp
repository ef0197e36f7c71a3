// The millisecond tick, from a monotonic clock, or a virtual one that capture drives
// (virtual_tick.cpp).
#include <ctime>

#include "platform/win32/virtual_tick.h"
#include "platform/win32/win32.h"

DWORD GetTickCount() {
  DWORD tick = 0;
  if (ReadVirtualTickCount(&tick)) return tick;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Unsigned arithmetic wraps at 2^32 like the platform's counter.
  return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ull);
}
