// The library's state: one output device, one stream, the heard-position clock.
#include "platform/bass/bass.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/bass/heard_clock.h"
#include "platform/bass/mp3_stream.h"
#include "platform/bass/output_device.h"

namespace {

// 44,100 frames a second at 4 bytes each gives 176,400 bytes a second, so one second of play moves
// the heard position by 176,400.
constexpr std::uint64_t kBytesPerSecond = 44100 * 4;

// The one state every call works on, reached through Lib(); Fill and most API calls take `mutex`
// before touching it.
struct Library {
  std::mutex mutex;  // between the API (main thread) and the output thread
  bool initialised = false;
  bool noOutput = false;
  std::unique_ptr<OutputDevice> output;
  int streamVolume = 100;
  // The stream.
  HSTREAM handle = 0;
  // Keeps counting across DropStream, so a new stream gets a handle other than the last one and
  // calls with the old handle are refused.
  HSTREAM lastHandle = 0;
  std::unique_ptr<Mp3Stream> stream;
  int channelVolume = 100;
  bool playing = false;
  // Set once Read returned less than asked; after that Fill hands over only silence, and
  // BASS_ChannelIsActive waits for the heard position to reach `handed`.
  bool decodedAll = false;
  std::uint64_t handed = 0;
  std::optional<HeardClock> clock;
  // The virtual position.
  bool virtualActive = false;
  DWORD virtualBytes = 0;
  // Device list, made once.
  std::vector<std::string> devices;
  bool listed = false;
  bool silentOnly = false;
};

Library& Lib() {
  static Library lib;
  return lib;
}

std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void ListDevices(Library& lib) {
  // Built once per process; BASS_Free leaves `listed` set, so a later BASS_Init sees the same
  // indices.
  if (lib.listed) return;
  lib.listed = true;
  bool available = false;
  std::vector<std::string> outputs = ListSdlOutputs(&available);
  if (!available) {
    lib.silentOnly = true;
    lib.devices = {"Silent output (no sound device found)"};
    return;
  }
  // Entry 0 is always the default output, so SDL's device i is entry i + 1, which BASS_Init undoes
  // with device - 1.
  lib.devices = {"Default output"};
  lib.devices.insert(lib.devices.end(), outputs.begin(), outputs.end());
}

void ApplyVolume(std::uint8_t* data, std::size_t bytes, int volume) {
  if (volume >= 100) return;
  if (volume <= 0) {
    std::memset(data, 0, bytes);
    return;
  }
  // Scales each 16-bit sample in place, e.g. volume 40 turns 1000 into 400 and -1000 into -400; a
  // trailing odd byte is left as it is.
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    std::int16_t sample;
    std::memcpy(&sample, data + i, 2);
    sample = static_cast<std::int16_t>(sample * volume / 100);
    std::memcpy(data + i, &sample, 2);
  }
}

// Runs on the output thread: hands the device the next piece of the song, or silence.
void Fill(std::uint8_t* out, std::size_t bytes) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  std::size_t got = 0;
  // Reads only while a created stream has been started and has not run out; otherwise the whole
  // buffer becomes silence below.
  if (lib.playing && lib.stream && !lib.decodedAll) {
    got = lib.stream->Read(out, bytes);
    // The two volumes combine as a product over 100, e.g. 50 and 80 give 40.
    ApplyVolume(out, got, lib.streamVolume * lib.channelVolume / 100);
    if (got < bytes) lib.decodedAll = true;
    lib.handed += got;
    lib.clock->Handed(lib.handed, NowNs());
  }
  std::memset(out + got, 0, bytes - got);
}

void DropStream(Library& lib) {
  // Handle 0 makes every handle check fail until a new stream is created; the global stream volume
  // is kept, the channel volume returns to full.
  lib.handle = 0;
  lib.stream.reset();
  lib.playing = false;
  lib.decodedAll = false;
  lib.handed = 0;
  lib.clock.reset();
  lib.channelVolume = 100;
}

}  // namespace

DWORD BASS_GetVersion() { return 0x80000; }

BOOL BASS_GetDeviceDescription(int device, char** description) {
  Library& lib = Lib();
  ListDevices(lib);
  if (device < 0 || static_cast<std::size_t>(device) >= lib.devices.size() || !description)
    return FALSE;
  *description = lib.devices[static_cast<std::size_t>(device)].data();
  return TRUE;
}

BOOL BASS_Init(int device, DWORD, DWORD, HWND) {
  Library& lib = Lib();
  if (lib.initialised) return FALSE;
  if (!lib.noOutput) {
    ListDevices(lib);
    // -1 and 0 both mean the default output; any higher number must be an entry of the device
    // list.
    if (device < -1 || device >= static_cast<int>(lib.devices.size())) return FALSE;
    std::unique_ptr<OutputDevice> output;
    if (lib.silentOnly) {
      output = OpenSilentOutput(Fill);
    } else if (device <= 0) {
      // The default output; where it cannot open, the show still runs, silently.
      output = OpenSdlOutput(-1, Fill, nullptr);
      if (!output) output = OpenSilentOutput(Fill);
    } else {
      // A chosen device that fails to open is reported as failure rather than replaced by silence.
      output = OpenSdlOutput(device - 1, Fill, nullptr);
    }
    if (!output) return FALSE;
    lib.output = std::move(output);
    lib.output->Start();
  }
  lib.initialised = true;
  return TRUE;
}

BOOL BASS_SetGlobalVolumes(int, int, int streamVolume) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (streamVolume >= 0) lib.streamVolume = std::min(streamVolume, 100);
  return TRUE;
}

HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length,
                              DWORD) {
  Library& lib = Lib();
  // Only a file path with no offset and no length is taken; the file is opened before the lock, so
  // Fill does not wait on file access.
  if (!lib.initialised || fromMemory || !file || offset != 0 || length != 0) return 0;
  auto stream = Mp3Stream::Open(static_cast<const char*>(file), nullptr);
  if (!stream) return 0;
  std::lock_guard<std::mutex> lock(lib.mutex);
  DropStream(lib);
  lib.stream = std::move(stream);
  // With no output device the depth is 0 and the clock is never anchored, so positions stay 0
  // unless a virtual position is set.
  std::uint64_t depth = lib.output ? lib.output->DepthBytes() : 0;
  lib.clock.emplace(kBytesPerSecond, depth);
  lib.handle = ++lib.lastHandle;
  return lib.handle;
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int, int volume, int) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (handle == 0 || handle != lib.handle) return FALSE;
  if (volume >= 0) lib.channelVolume = std::min(volume, 100);
  return TRUE;
}

BOOL BASS_Start() {
  Library& lib = Lib();
  if (!lib.initialised) return FALSE;
  if (lib.output) lib.output->Start();
  return TRUE;
}

BOOL BASS_StreamPlay(HSTREAM handle, BOOL, DWORD) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (handle == 0 || handle != lib.handle) return FALSE;
  lib.playing = true;
  return TRUE;
}

DWORD BASS_ChannelGetPosition(DWORD handle) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (handle == 0 || handle != lib.handle) return 0xFFFFFFFFu;
  if (lib.virtualActive) return lib.virtualBytes;
  // Capped one below the error value, so a real position never reads as 0xFFFFFFFF.
  return static_cast<DWORD>(std::min<std::uint64_t>(lib.clock->Heard(NowNs()), 0xFFFFFFFEu));
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (handle == 0 || handle != lib.handle || !lib.playing) return BASS_ACTIVE_STOPPED;
  if (lib.virtualActive) return BASS_ACTIVE_PLAYING;
  if (lib.decodedAll && lib.clock->Heard(NowNs()) >= lib.handed) return BASS_ACTIVE_STOPPED;
  return BASS_ACTIVE_PLAYING;
}

BOOL BASS_Stop() {
  Library& lib = Lib();
  if (!lib.initialised) return FALSE;
  // No lib.mutex here: Stop waits for a running Fill, and Fill takes lib.mutex, so holding it
  // would leave both waiting.
  if (lib.output) lib.output->Stop();
  return TRUE;
}

void BASS_Free() {
  Library& lib = Lib();
  std::unique_ptr<OutputDevice> output;
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    output = std::move(lib.output);
  }
  output.reset();  // closes the device outside the lock its thread takes
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Dropped after the device is gone, so no Fill runs while the stream is released; `noOutput` and
  // the device list survive, and BASS_Init may run again.
  DropStream(lib);
  lib.streamVolume = 100;
  lib.initialised = false;
}

void BASS_SetVirtualPosition(DWORD bytes) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.virtualActive = true;
  lib.virtualBytes = bytes;
}

void BASS_ClearVirtualPosition() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.virtualActive = false;
}

// Read only by BASS_Init, so it has effect only when set before it.
void BASS_SetNoOutput(BOOL noOutput) { Lib().noOutput = noOutput != 0; }
