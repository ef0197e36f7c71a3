// SetVirtualTickCount and ClearVirtualTickCount: a tick the caller sets (capture, tests,
// the page's single-frame modes) in place of the clock's. Each layer's GetTickCount asks
// ReadVirtualTickCount first. Depends on win32.h and virtual_tick.h. Limits: one thread.
#include "platform/win32/virtual_tick.h"

#include "platform/win32/win32.h"

namespace {
bool virtualActive = false;
DWORD virtualTick = 0;
}  // namespace

void SetVirtualTickCount(DWORD tick) {
  virtualActive = true;
  virtualTick = tick;
}

void ClearVirtualTickCount() { virtualActive = false; }

bool ReadVirtualTickCount(DWORD* tick) {
  if (virtualActive) *tick = virtualTick;
  return virtualActive;
}
