// The soundtrack: starting the audio library and creating the stream whose heard
// position is the show's clock.
#pragma once

#include "platform/win32/wintypes.h"

extern DWORD MusicStream;  // 0 until InitMusic has created the stream

// True when the library is initialised and the stream exists; false after a message.
bool InitMusic(const char* fileName);
