/*
 * Starts the audio library on the chosen sound device for the main window, then opens the
 * soundtrack file as a stream, reporting each failure and returning false.
 */
#include "audio/music.h"

#include "app/error_report.h"
#include "app/settings.h"
#include "app/main_window.h"
#include "platform/bass/bass.h"
#include "platform/win32/win32.h"

DWORD MusicStream = 0;

bool InitMusic(const char* fileName) {
  // Any other library version stops here with a message box, before anything is initialised.
  if (BASS_GetVersion() != 0x80000) {
    MessageBoxA(nullptr, "BASS version 0.8 was not loaded", "Incorrect BASS.DLL", MB_ICONERROR);
    return false;
  }
  if (!BASS_Init(DemoSettings.soundDevice, 44100, 0x10, MainWindow)) {
    ReportError("Can't initialize digital sound system");
    return false;
  }
  // "No sound" keeps the stream playing at zero volume, so the show keeps its pace.
  BASS_SetGlobalVolumes(0, 0, DemoSettings.noSound ? 0 : 100);
  MusicStream = BASS_StreamCreateFile(FALSE, fileName, 0, 0, 0x20000);
  // MusicStream stays 0 on this failure, as before the call.
  if (MusicStream == 0) {
    ReportError("Can't create stream");
    return false;
  }
  BASS_ChannelSetAttributes(MusicStream, -1, 100, -101);
  return true;
}
