// The millisecond tick, from a monotonic clock, or a virtual one that capture drives.
#include <ctime>

#include "platform/win32/win32.h"

namespace {
bool virtualActive = false;
DWORD virtualTick = 0;
}  // namespace

DWORD GetTickCount() {
  if (virtualActive) return virtualTick;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Unsigned arithmetic wraps at 2^32 like the platform's counter.
  return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ull);
}

void SetVirtualTickCount(DWORD tick) {
  virtualActive = true;
  virtualTick = tick;
}

void ClearVirtualTickCount() { virtualActive = false; }
