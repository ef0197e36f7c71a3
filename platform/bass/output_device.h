// Where decoded sound goes: an SDL2 audio device, or a silent device that consumes
// sound in real time on a timer thread (no sound card, or sound not wanted) so that
// everything timed by the sound still runs at the same pace.
// Depends on SDL2 audio. `fill` runs on the device's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using OutputFill = std::function<void(std::uint8_t* out, std::size_t bytes)>;

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  virtual void Start() = 0;  // runs the device; `fill` gets called from now on
  virtual void Stop() = 0;   // pauses it; returns when `fill` is no longer running
  // Bytes handed over ahead of what is being heard at the moment of a hand-over.
  virtual std::uint64_t DepthBytes() const = 0;
};

// The output devices SDL reports, in its order; empty when SDL audio cannot start.
// `available` is false when no audio driver could start at all.
std::vector<std::string> ListSdlOutputs(bool* available);

// `index` -1 is the system's default output. Null, with `error` set, on failure.
// 44.1 kHz 16-bit stereo is asked for; SDL converts where the device differs.
std::unique_ptr<OutputDevice> OpenSdlOutput(int index, OutputFill fill, std::string* error);
std::unique_ptr<OutputDevice> OpenSilentOutput(OutputFill fill);
