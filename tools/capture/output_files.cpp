#include "tools/capture/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/png_io.h"
#include "platform/posix/stop_signals.h"

extern char** environ;

namespace {

// Single quotes for the shell, with embedded quotes closed and escaped.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// How to start the encoder so that it takes only the processor time rendering leaves:
// rendering is the longer path and hands work between its threads many times a frame, and
// a hand-over that finds the encoder on the other core waits for the scheduler. At idle
// priority the encoder gives way at once, fills the gaps, and catches up once the queue
// of frames is full. Where idle priority cannot be had, the lowest nice value is the
// next best.
std::string EncoderPriority() {
  static const bool idleWorks = std::system("chrt --idle 0 true >/dev/null 2>&1") == 0;
  return idleWorks ? "chrt --idle 0 " : "nice -n 19 ";
}

// Starts `command` with the shell, reading what is written to the returned stream, in a
// process group of its own and with the default handling of every signal the capture
// changes; null (errno set) when it cannot be started.
std::FILE* StartEncoder(const std::string& command, pid_t& pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                  const_cast<char*>(command.c_str()), nullptr};
  const int failure = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  std::FILE* stream = failure == 0 ? fdopen(ends[1], "w") : nullptr;
  if (stream == nullptr) {
    close(ends[1]);
    if (failure == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    errno = failure != 0 ? failure : errno;
  }
  return stream;
}

// ffmpeg's exit status, or -1 when it did not exit by itself.
int WaitForEncoder(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool WritePngAtomically(const std::string& path, FrameView image, std::string& error) {
  const std::string partial = path + ".partial";
  if (!WritePng(partial, image.pixels, image.width, image.height, false, &error)) {
    std::remove(partial.c_str());
    error = "cannot write " + path + ": " + error;
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

bool ProgramOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    std::size_t colon = dirs.find(':', begin);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(begin, colon - begin);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    begin = colon + 1;
  }
  return false;
}

bool IsEncoderPreset(const std::string& name) {
  for (const char* preset : {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium",
                             "slow", "slower", "veryslow", "placebo"})
    if (name == preset) return true;
  return false;
}

VideoWriter::~VideoWriter() { Abort(); }

bool VideoWriter::Open(const std::string& path, int width, int height, int fps,
                       const std::string& pcmPath, const EncoderSettings& encoder,
                       std::string& error) {
  path_ = path;
  partialPath_ = path + ".partial";
  // Fails early and clearly when the folder cannot take the file.
  std::FILE* probe = std::fopen(partialPath_.c_str(), "wb");
  if (probe == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(probe);
  partialTicket_ = RemoveIfStopped(partialPath_);

  if (!IsEncoderPreset(encoder.preset) || encoder.crf < 0 || encoder.crf > 51) {
    error = "no such encoder setting: preset " + encoder.preset + ", CRF " + std::to_string(encoder.crf);
    return false;
  }
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
    error = "the video's size must be even both ways, not " + std::to_string(width) + "x" +
            std::to_string(height);
    return false;
  }
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // The frames come converted with the BT.709 matrix in the video range, and both the
  // input and the video say so: players show the colours rendered whatever the size
  // (untagged, they guess by size), and ffmpeg has no reason to convert anything.
  const std::string colours =
      " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv";
  const std::string command =
      EncoderPriority() + "ffmpeg -y -nostdin -hide_banner -loglevel error"
      " -f rawvideo -pix_fmt yuv420p -s " + size + " -framerate " + std::to_string(fps) +
      colours + " -i -"
      " -f s16le -ar 44100 -ac 2 -i " + ShellQuote(pcmPath) +
      " -map 0:v -map 1:a"
      " -c:v libx264 -preset " + encoder.preset + " -crf " + std::to_string(encoder.crf) +
      " -pix_fmt yuv420p" + colours +
      " -c:a aac -b:a 192k -shortest -movflags +faststart -f mp4 " + ShellQuote(partialPath_);
  pipe_ = StartEncoder(command, encoder_);
  if (pipe_ == nullptr) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    std::remove(partialPath_.c_str());
    return false;
  }
  encoderTicket_ = KillIfStopped(-encoder_);  // the shell and what it started
  // A larger pipe lets ffmpeg take a whole frame in fewer turns; refused sizes change nothing.
  fcntl(fileno(pipe_), F_SETPIPE_SZ, 1 << 20);
  return true;
}

bool VideoWriter::Write(const Yuv420Image& image, std::string& error) {
  if (std::fwrite(image.planes.data(), 1, image.planes.size(), pipe_) != image.planes.size()) {
    error = "ffmpeg stopped taking frames (see its message above)";
    return false;
  }
  return true;
}

std::uint64_t VideoWriter::BytesSoFar() const {
  struct stat info {};
  const std::string& written = partialPath_.empty() ? path_ : partialPath_;
  if (written.empty() || stat(written.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool VideoWriter::Finish(std::string& error) {
  if (pipe_ == nullptr) return false;
  // The end of its input tells ffmpeg to finish the file (its index and the sound cut to the
  // video's length).
  std::fclose(pipe_);
  pipe_ = nullptr;
  const int status = WaitForEncoder(encoder_);
  ForgetOnStop(encoderTicket_);
  encoderTicket_ = -1;
  encoder_ = -1;
  if (status != 0) {
    error = "ffmpeg could not encode " + path_;
    Abort();
    return false;
  }
  if (std::rename(partialPath_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    Abort();
    return false;
  }
  ForgetOnStop(partialTicket_);
  partialTicket_ = -1;
  partialPath_.clear();
  return true;
}

void VideoWriter::Abort() {
  KillEncoder();
  if (pipe_ != nullptr) {
    std::fclose(pipe_);
    pipe_ = nullptr;
  }
  if (encoder_ > 0) WaitForEncoder(encoder_);
  ForgetOnStop(encoderTicket_);
  encoderTicket_ = -1;
  encoder_ = -1;
  if (!partialPath_.empty()) std::remove(partialPath_.c_str());
  ForgetOnStop(partialTicket_);
  partialTicket_ = -1;
  partialPath_.clear();
}

void VideoWriter::KillEncoder() {
  if (encoder_ > 0) kill(-encoder_, SIGKILL);
}
