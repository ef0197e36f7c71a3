// The capture program against odd content files and signals: something other than a regular
// file in place of a content file is refused with the show's usual message (never waited
// on), a signal before frames are written ends the run at once leaving nothing, a signal
// during a capture leaves an MP4 that plays to the last frame written, and a second signal
// ends the wind-up at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/command_output.h"
#include "tools/capture/output_files.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kCapture = std::string(KELVARIN_BUILD_DIR) + "/bin/kelvarin-capture";
const fs::path kShow = fs::path(KELVARIN_BUILD_DIR) / "show";

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the capture in the background, its output in `log`; as the leader of a process group
// of its own when `ownGroup` (as a shell runs a job), so that the group can be signalled as a
// terminal's Ctrl+C would.
pid_t StartCapture(const std::vector<std::string>& arguments, const fs::path& log, bool ownGroup,
                   const std::string& pathPrefix = "") {
  std::vector<std::string> args{kCapture};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (!pathPrefix.empty() && entry.rfind("PATH=", 0) == 0) entry = "PATH=" + pathPrefix + ":" + entry.substr(5);
    env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, kCapture.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The wait status once `pid` ends, or -1 when it is still running after `limit` (it is then
// killed, so that no test leaves a process behind).
int WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return status;
}

// Waits up to `limit` for `ready`, looking every `step`; whether it came.
template <typename Ready>
bool Await(Ready ready, std::chrono::milliseconds limit,
           std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// Whether `pid` has a file named `name` open right now.
bool OpensFile(pid_t pid, const std::string& name) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.filename() == name) return true;
  }
  return false;
}

std::size_t PngsIn(const fs::path& folder) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".png") ++count;
  return count;
}

// Whether `pid` has ended (a zombie nobody reaps has ended too).
bool Gone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(')');
  return name != std::string::npos && stat.compare(name, 3, ") Z") == 0;
}

class CaptureSignals : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* need : {"Kelvarin.mp3", "data", "3d"})
      if (!fs::exists(kShow / need)) GTEST_SKIP() << "no built show in " << kShow;
    if (!fs::exists(kCapture)) GTEST_SKIP() << "no " << kCapture;
    dir_ = fs::temp_directory_path() /
           ("kelvarin-signals-test-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(CaptureSignals, ContentThatIsNoRegularFileIsRefusedWithTheUsualMessage) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case files[] = {{"3d/01.x", "Failed to load meshes"},
                        {"data", "Failed to load textures"},
                        {"Kelvarin.mp3", "Can't create stream"}};
  const char* kinds[] = {"fifo", "folder", "device"};
  for (const Case& c : files) {
    for (const std::string kind : kinds) {
      SCOPED_TRACE(std::string(c.file) + " as a " + kind);
      // The built show, linked file by file, with one file replaced.
      const fs::path show = dir_ / "show";
      fs::remove_all(show);
      fs::create_directories(show / "3d");
      for (const char* name : {"Kelvarin.mp3", "data"}) fs::create_symlink(kShow / name, show / name);
      for (const auto& mesh : fs::directory_iterator(kShow / "3d"))
        fs::create_symlink(mesh.path(), show / "3d" / mesh.path().filename());
      const fs::path odd = show / c.file;
      fs::remove(odd);
      if (kind == "fifo") {
        ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
      } else if (kind == "folder") {
        fs::create_directory(odd);
      } else {
        fs::create_symlink("/dev/zero", odd);
      }

      const fs::path log = dir_ / "log";
      const pid_t pid = StartCapture({"--show-dir", show.string(), "--null", "--to", "0"}, log, false);
      ASSERT_GT(pid, 0);
      const int status = WaitAtMost(pid, 20s);
      ASSERT_NE(status, -1) << "still running after 20 s";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << Slurp(log);
      EXPECT_NE(Slurp(log).find(c.message), std::string::npos) << Slurp(log);
    }
  }
}

TEST_F(CaptureSignals, ASignalBeforeTheFirstFrameWrittenEndsTheRunAndLeavesNothing) {
  if (!ProgramOnPath("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  const fs::path video = dir_ / "v.mp4", log = dir_ / "log";
  const pid_t pid = StartCapture({"--show-dir", kShow.string(), "--fps", "10", "--from", "1300", "--out",
                                  video.string()}, log, false);
  ASSERT_GT(pid, 0);
  // The signal comes while the soundtrack is open (being decoded for the video, or opened by
  // the show's start-up): a moment that always lies before the first frame, however fast
  // the machine. A sleep of a fixed length could not promise that.
  const bool soundtrackOpen = Await(
      [&] { return OpensFile(pid, "Kelvarin.mp3") || Gone(pid); }, 10s, 1ms);
  kill(pid, SIGTERM);
  ASSERT_TRUE(soundtrackOpen) << "the capture never opened its soundtrack";
  const int status = WaitAtMost(pid, 5s);
  ASSERT_NE(status, -1) << "still running 5 s after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << Slurp(log);
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(video.string() + ".partial"));
}

TEST_F(CaptureSignals, AnInterruptedCaptureKeepsAVideoThatPlaysToItsLastFrame) {
  if (!ProgramOnPath("ffmpeg") || !ProgramOnPath("ffprobe")) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    int signal;
    bool toGroup;  // a terminal's Ctrl+C reaches every process of the job
  };
  for (const Case c : {Case{SIGINT, true}, Case{SIGTERM, false}}) {
    SCOPED_TRACE(strsignal(c.signal));
    const fs::path video = dir_ / "v.mp4", frames = dir_ / "frames", log = dir_ / "log";
    fs::remove_all(frames);
    const pid_t pid = StartCapture({"--show-dir", kShow.string(), "--fps", "10", "--from", "1300", "--out",
                                    video.string(), "--frames", frames.string()}, log, c.toGroup);
    ASSERT_GT(pid, 0);
    const bool capturing = Await([&] { return PngsIn(frames) >= 8; }, 60s);
    kill(c.toGroup ? -pid : pid, c.signal);
    const int status = WaitAtMost(pid, 30s);
    ASSERT_TRUE(capturing) << Slurp(log);
    ASSERT_NE(status, -1) << "still running 30 s after the signal";
    const std::string said = Slurp(log);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << said;

    // It says how much it holds; the PNGs and the video hold just that.
    const double held = NumberAfter(said, video.string() + " holds ");
    ASSERT_GE(held, 8.0) << said;
    EXPECT_EQ(PngsIn(frames), static_cast<std::size_t>(held));
    EXPECT_FALSE(fs::exists(video.string() + ".partial"));
    const std::string streams = Output("ffprobe -v error -show_entries stream=codec_type,nb_frames,duration "
                                       "-of compact " + video.string());
    std::istringstream lines(streams);
    double videoSeconds = -1.0, audioSeconds = -1.0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("codec_type=video") != std::string::npos) {
        EXPECT_EQ(NumberAfter(line, "nb_frames="), held) << line;
        videoSeconds = NumberAfter(line, "duration=");
      }
      if (line.find("codec_type=audio") != std::string::npos) audioSeconds = NumberAfter(line, "duration=");
    }
    EXPECT_NEAR(videoSeconds, held / 10.0, 0.001) << streams;
    EXPECT_NEAR(audioSeconds, videoSeconds, 0.05) << streams;  // cut within an AAC frame
  }
}

TEST_F(CaptureSignals, ASecondSignalEndsTheWindUpAtOnce) {
  // An "ffmpeg" that never reads: the wind-up after the first signal waits on it, and the
  // second ends the capture, the encoder and the temporary file.
  const fs::path bin = dir_ / "bin", pidFile = dir_ / "encoder.pid", video = dir_ / "v.mp4", log = dir_ / "log";
  fs::create_directories(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\necho $$ > " << pidFile.string() << "\nexec sleep 600\n";
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  const pid_t pid = StartCapture({"--show-dir", kShow.string(), "--fps", "10", "--out", video.string()},
                                 log, false, bin.string());
  ASSERT_GT(pid, 0);
  // The progress line shows the frame loop running; a second later the frames fill the pipe.
  const bool running = Await([&] { return Slurp(log).find("frames") != std::string::npos; }, 60s);
  std::this_thread::sleep_for(1s);
  kill(pid, SIGTERM);
  std::this_thread::sleep_for(500ms);
  const bool windingUp = waitpid(pid, nullptr, WNOHANG) == 0;
  kill(pid, SIGTERM);
  const int status = WaitAtMost(pid, 3s);
  ASSERT_TRUE(running) << Slurp(log);
  EXPECT_TRUE(windingUp) << Slurp(log);
  ASSERT_NE(status, -1) << "still running 3 s after the second SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << Slurp(log);
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(video.string() + ".partial"));
  const pid_t encoder = std::atoi(Slurp(pidFile).c_str());
  ASSERT_GT(encoder, 0);
  EXPECT_TRUE(Await([&] { return Gone(encoder); }, 2s)) << "the encoder outlived the capture";
}

}  // namespace
