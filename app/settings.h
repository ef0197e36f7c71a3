// What the setup dialog chose, and which keys are down.
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

struct DemoSettingsRecord {
  bool run = true;          // false after Quit
  bool fullScreen = true;
  std::int32_t bitDepth = 1;    // list index (0 "16 bpp", 1 "32 bpp"); then 16 or 32
  std::int32_t deviceType = 0;  // 0 HAL hardware T&L, 1 HAL software T&L, 2 reference
  std::int32_t soundDevice = 0; // the audio library's device number
  bool noSound = false;
};

extern DemoSettingsRecord DemoSettings;

// One byte per virtual-key code, 1 while the key is down. The Escape entry is the quit flag.
extern BYTE KeyState[256];
