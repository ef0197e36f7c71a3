#include "app/error_report.h"

#include <cstdio>

#include "app/main_window.h"
#include "gfx/init_device.h"
#include "platform/bass/bass.h"
#include "platform/win32/win32.h"

void ReportError(const char* text) {
  // Every text is meant to fit; a longer one is cut, never written past the buffer.
  char message[100];
  std::snprintf(message, sizeof(message), "%s", text ? text : "");
  MessageBoxA(nullptr, message, "Error", MB_OK | MB_ICONERROR);
}

void FatalError(const char* text) {
  BASS_Free();
  ReleaseDevice();
  CloseWindow(MainWindow);
  ReportError(text);
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
}
