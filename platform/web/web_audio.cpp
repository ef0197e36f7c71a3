// The audio library's calls over Web Audio. The page fetches the soundtrack and has the
// browser decode it (AudioContext.decodeAudioData, at the context's 44.1 kHz) before the
// show starts; a stream here plays that decoded buffer. The heard position comes from the
// context's output timestamp (the context time the speakers are playing now, carried
// forward with the page's clock), so it trails what has been queued by the output's
// latency as on the desktop, and it never goes backwards.
// Depends on emscripten.h and the page's script (Module.page.audio). Limits: one stream,
// files the page has decoded (MP3 as the browser reads it), one output device (the
// browser's). While a virtual position is set nothing sounds; clearing it starts the sound
// at that position, so a show can be fast-forwarded silently and then heard from there.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/bass/bass.h"

namespace {

constexpr std::uint64_t kBytesPerFrame = 4;  // 16-bit stereo

struct Library {
  bool initialised = false;
  bool noOutput = false;
  int streamVolume = 100;
  HSTREAM handle = 0;
  HSTREAM lastHandle = 0;
  std::uint64_t totalBytes = 0;
  int channelVolume = 100;
  bool playing = false;   // BASS_StreamPlay was called
  bool sounding = false;  // the page's source node is playing
  std::uint64_t startBytes = 0;
  std::uint64_t lastHeard = 0;
  bool virtualActive = false;
  DWORD virtualBytes = 0;
};

Library& Lib() {
  static Library lib;
  return lib;
}

double Gain(const Library& lib) { return lib.streamVolume * lib.channelVolume / 10000.0; }

void StartSound(Library& lib, std::uint64_t fromBytes) {
  lib.startBytes = std::min(fromBytes, lib.totalBytes);
  lib.lastHeard = lib.startBytes;
  if (lib.noOutput) return;
  lib.sounding = EM_ASM_INT({ return Module.page.audio.play($0, $1) ? 1 : 0; },
                            static_cast<double>(lib.startBytes / kBytesPerFrame), Gain(lib)) != 0;
}

// Bytes heard so far, never less than the last answer.
std::uint64_t Heard(Library& lib) {
  if (!lib.sounding) return lib.lastHeard;
  const double frames = EM_ASM_DOUBLE({ return Module.page.audio.heardFrames(); });
  std::uint64_t bytes = lib.startBytes;
  if (frames > 0) bytes += static_cast<std::uint64_t>(frames) * kBytesPerFrame;
  bytes = std::min(bytes, lib.totalBytes);
  lib.lastHeard = std::max(lib.lastHeard, bytes);
  return lib.lastHeard;
}

void StopSound(Library& lib) {
  if (lib.sounding) EM_ASM({ Module.page.audio.stop(); });
  lib.sounding = false;
}

void DropStream(Library& lib) {
  StopSound(lib);
  lib.handle = 0;
  lib.totalBytes = 0;
  lib.playing = false;
  lib.startBytes = 0;
  lib.lastHeard = 0;
  lib.channelVolume = 100;
}

}  // namespace

DWORD BASS_GetVersion() { return 0x80000; }

BOOL BASS_GetDeviceDescription(int device, char** description) {
  static char browserOutput[] = "Browser audio output";
  if (device != 0 || !description) return FALSE;
  *description = browserOutput;
  return TRUE;
}

BOOL BASS_Init(int device, DWORD, DWORD, HWND) {
  Library& lib = Lib();
  if (lib.initialised || device < -1 || device > 0) return FALSE;
  if (!lib.noOutput && !EM_ASM_INT({ return Module.page.audio.available() ? 1 : 0; }))
    return FALSE;
  lib.initialised = true;
  return TRUE;
}

BOOL BASS_SetGlobalVolumes(int, int, int streamVolume) {
  Library& lib = Lib();
  if (streamVolume >= 0) lib.streamVolume = std::min(streamVolume, 100);
  if (lib.sounding) EM_ASM({ Module.page.audio.setGain($0); }, Gain(lib));
  return TRUE;
}

HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length,
                              DWORD) {
  Library& lib = Lib();
  if (!lib.initialised || fromMemory || !file || offset != 0 || length != 0) return 0;
  // Frames of the page's decoded buffer for this file; -1 when it is missing or the
  // browser could not decode it.
  const double frames =
      EM_ASM_DOUBLE({ return Module.page.audio.decodedFrames(UTF8ToString($0)); },
                    static_cast<const char*>(file));
  if (!(frames > 0)) return 0;
  DropStream(lib);
  lib.totalBytes = static_cast<std::uint64_t>(frames) * kBytesPerFrame;
  lib.handle = ++lib.lastHandle;
  return lib.handle;
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int, int volume, int) {
  Library& lib = Lib();
  if (handle == 0 || handle != lib.handle) return FALSE;
  if (volume >= 0) lib.channelVolume = std::min(volume, 100);
  if (lib.sounding) EM_ASM({ Module.page.audio.setGain($0); }, Gain(lib));
  return TRUE;
}

BOOL BASS_Start() {
  Library& lib = Lib();
  if (!lib.initialised) return FALSE;
  if (!lib.noOutput) EM_ASM({ Module.page.audio.resume(); });
  return TRUE;
}

BOOL BASS_StreamPlay(HSTREAM handle, BOOL, DWORD) {
  Library& lib = Lib();
  if (handle == 0 || handle != lib.handle) return FALSE;
  if (lib.playing) return TRUE;
  lib.playing = true;
  if (!lib.virtualActive) StartSound(lib, 0);
  return TRUE;
}

DWORD BASS_ChannelGetPosition(DWORD handle) {
  Library& lib = Lib();
  if (handle == 0 || handle != lib.handle) return 0xFFFFFFFFu;
  if (lib.virtualActive) return lib.virtualBytes;
  return static_cast<DWORD>(std::min<std::uint64_t>(Heard(lib), 0xFFFFFFFEu));
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  Library& lib = Lib();
  if (handle == 0 || handle != lib.handle || !lib.playing) return BASS_ACTIVE_STOPPED;
  if (lib.virtualActive) return BASS_ACTIVE_PLAYING;
  return Heard(lib) >= lib.totalBytes ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
}

BOOL BASS_Stop() {
  Library& lib = Lib();
  if (!lib.initialised) return FALSE;
  StopSound(lib);
  return TRUE;
}

void BASS_Free() {
  Library& lib = Lib();
  DropStream(lib);
  lib.streamVolume = 100;
  lib.initialised = false;
}

void BASS_SetVirtualPosition(DWORD bytes) {
  Library& lib = Lib();
  StopSound(lib);
  lib.virtualActive = true;
  lib.virtualBytes = bytes;
}

void BASS_ClearVirtualPosition() {
  Library& lib = Lib();
  if (!lib.virtualActive) return;
  lib.virtualActive = false;
  if (lib.playing && lib.handle != 0) StartSound(lib, lib.virtualBytes);
}

void BASS_SetNoOutput(BOOL noOutput) { Lib().noOutput = noOutput != 0; }
