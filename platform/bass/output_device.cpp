/*
 * Two OutputDevice kinds pull sound through the same `fill` callback: SdlOutput lets SDL's audio
 * thread call it for each buffer, and SilentOutput runs its own thread that calls it as fast as a
 * real device would play. SDL's audio subsystem starts once, on the first listing or opening, and
 * a failure is not retried. OpenSdlOutput opens devices by their position in the list
 * ListSdlOutputs returns. Each device reports a buffer depth that the caller uses to estimate what
 * is being heard.
 */
#include "platform/bass/output_device.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerFrame = 4;

bool SdlAudioReady() {
  // 0 not tried yet, 1 started, -1 failed.
  static int state = 0;
  if (state == 0) {
    // The audio subsystem brings SDL's event layer, which would catch SIGINT and SIGTERM and
    // turn them into a quit event nobody reads while the setup dialog lists the sound
    // devices: the signals keep ending the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    state = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : -1;
  }
  return state == 1;
}

class SdlOutput final : public OutputDevice {
 public:
  SdlOutput(OutputFill fill) : fill_(std::move(fill)) {}
  ~SdlOutput() override {
    if (id_) SDL_CloseAudioDevice(id_);
  }
  bool Open(const char* name, std::string* error) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // A null name opens SDL's default output; a zero change mask keeps the format as asked.
    id_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!id_) {
      if (error) *error = SDL_GetError();
      return false;
    }
    // Taken from the granted buffer size: 1024 frames gives 4096 bytes.
    depth_ = static_cast<std::uint64_t>(have.samples) * kBytesPerFrame;
    return true;
  }
  void Start() override { SDL_PauseAudioDevice(id_, 0); }
  void Stop() override {
    SDL_PauseAudioDevice(id_, 1);
    SDL_LockAudioDevice(id_);  // waits for a running callback to finish
    SDL_UnlockAudioDevice(id_);
  }
  std::uint64_t DepthBytes() const override { return depth_; }

 private:
  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlOutput*>(user);
    self->fill_(stream, static_cast<std::size_t>(len));
  }
  OutputFill fill_;
  SDL_AudioDeviceID id_ = 0;
  std::uint64_t depth_ = 0;
};

// Consumes sound as a real device would: every few milliseconds it takes what is due by
// a monotonic clock, one slice ahead, and throws it away.
class SilentOutput final : public OutputDevice {
 public:
  // 44100 × 4 / 100 = 1764 bytes.
  static constexpr std::uint64_t kSliceBytes = kRate * kBytesPerFrame / 100;  // 10 ms

  explicit SilentOutput(OutputFill fill) : fill_(std::move(fill)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~SilentOutput() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Start() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return;
    running_ = true;
    // Each start restarts the clock from zero, so a paused stretch is not made up later with one
    // large fill.
    epoch_ = std::chrono::steady_clock::now();
    taken_ = 0;
    wake_.notify_all();
  }
  void Stop() override {
    std::unique_lock<std::mutex> lock(mutex_);
    running_ = false;
    // Run sets filling_ around each call to fill; waiting for it to drop means no fill runs once
    // Stop returns.
    idle_.wait(lock, [this] { return !filling_; });
  }
  std::uint64_t DepthBytes() const override { return kSliceBytes; }

 private:
  void Run() {
    std::vector<std::uint8_t> scratch;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!running_) {
        wake_.wait(lock);
        continue;
      }
      auto elapsed = std::chrono::steady_clock::now() - epoch_;
      auto ns = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
      // E.g. 20 ms after Start: 882 frames, 3528 bytes, plus one slice is 5292 due; at 0 ms one
      // slice, 1764 bytes, is due at once.
      std::uint64_t due = static_cast<std::uint64_t>(
          static_cast<unsigned __int128>(ns) * kRate / 1000000000u) * kBytesPerFrame + kSliceBytes;
      if (due > taken_) {
        std::uint64_t bytes = due - taken_;
        scratch.resize(bytes);
        filling_ = true;
        // The lock is released during fill so Start, Stop and the destructor are not held up by
        // it.
        lock.unlock();
        fill_(scratch.data(), bytes);
        lock.lock();
        filling_ = false;
        taken_ = due;
        idle_.notify_all();
      }
      // Wakes every 5 ms, or at once on Start or quit.
      wake_.wait_for(lock, std::chrono::milliseconds(5));
    }
  }

  OutputFill fill_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool quit_ = false, running_ = false, filling_ = false;
  std::chrono::steady_clock::time_point epoch_;
  std::uint64_t taken_ = 0;
  std::thread thread_;
};

}  // namespace

std::vector<std::string> ListSdlOutputs(bool* available) {
  std::vector<std::string> names;
  *available = SdlAudioReady();
  if (!*available) return names;
  int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    // A nameless device keeps a placeholder, so list positions still match SDL's indices.
    names.emplace_back(name ? name : "Output device");
  }
  return names;
}

std::unique_ptr<OutputDevice> OpenSdlOutput(int index, OutputFill fill, std::string* error) {
  if (!SdlAudioReady()) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const char* name = nullptr;
  if (index >= 0) {
    name = SDL_GetAudioDeviceName(index, 0);
    if (!name) {
      if (error) *error = "no such output device";
      return nullptr;
    }
  }
  auto device = std::make_unique<SdlOutput>(std::move(fill));
  if (!device->Open(name, error)) return nullptr;
  return device;
}

std::unique_ptr<OutputDevice> OpenSilentOutput(OutputFill fill) {
  return std::make_unique<SilentOutput>(std::move(fill));
}
