// The capture program end to end on the built show: the same frames on every run, the white
// section opening white, the show ending after SongPos 3342, a video with its soundtrack,
// and clean failures that leave nothing under the output names.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/png_io.h"
#include "tests/capture/command_output.h"
#include "tools/capture/output_files.h"

namespace fs = std::filesystem;

namespace {

// Both paths are built from the build directory fixed at compile time: the capture program and the
// show it renders.
const std::string kCapture = std::string(KELVARIN_BUILD_DIR) + "/bin/kelvarin-capture";
const std::string kShow = std::string(KELVARIN_BUILD_DIR) + "/show";

struct RunResult {
  int status;
  std::string output;  // standard output and error together
};

// Runs the capture program through the shell. An optional environment prefix such as
// "PATH=/nonexistent" applies only to this one command, and 2>&1 merges standard error into the
// output that is read back. The status is -1 if popen fails or the child did not exit normally;
// otherwise it is the exit code.
RunResult Capture(const std::string& arguments, const std::string& environment = "") {
  const std::string command =
      environment + " " + kCapture + " --show-dir " + kShow + " " + arguments + " 2>&1";
  RunResult run{-1, ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Reads the whole file as bytes. A missing file gives an empty string, so comparing against it
// fails instead of throwing.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CaptureRun : public testing::Test {
 protected:
  // Skips the test when the built show or the capture binary is absent. dir_ then stays empty, so
  // TearDown removes nothing.
  void SetUp() override {
    for (const char* need : {"Kelvarin.mp3", "data", "3d"})
      if (!fs::exists(fs::path(kShow) / need)) GTEST_SKIP() << "no built show in " << kShow;
    if (!fs::exists(kCapture)) GTEST_SKIP() << "no " << kCapture;
    // Adding the process id and the test name keeps parallel runs and the separate tests from
    // sharing a directory.
    dir_ = fs::temp_directory_path() /
           ("kelvarin-capture-test-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(CaptureRun, TwoRunsOfARangeGiveTheSameFrames) {
  const fs::path a = dir_ / "a", b = dir_ / "b";
  for (const fs::path& out : {a, b}) {
    // At 17.64 SongPos units per second, the range 560 to 600 lasts about 2.3 s, which is roughly
    // 18 frames at 8 fps and well above the minimum of 5 checked below.
    const RunResult run = Capture("--fps 8 --from 560 --to 600 --band --frames " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
  }
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(a)) frames.push_back(entry.path());
  ASSERT_GT(frames.size(), 5u);
  for (const fs::path& frame : frames)
    EXPECT_EQ(Slurp(frame), Slurp(b / frame.filename())) << frame.filename();
}

TEST_F(CaptureRun, TheWhiteSectionOpensWhiteAndTheShowEndsAfterItsMark) {
  // At one frame a second the whole show is 190 frames; its last shows SongPos 3343.
  const RunResult run = Capture("--fps 1 --band --frames " + (dir_ / "f").string() + " --at 516 --png " +
                          (dir_ / "still").string());
  ASSERT_EQ(run.status, 0) << run.output;
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "f")) ++count;
  EXPECT_EQ(count, 191u);  // frames 0 to 190: 190 * 176400 / 10000 = 3351 > 3342

  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(ReadPng((dir_ / "still-516.png").string(), pixels, width, height, &error)) << error;
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 360);
  // The top byte is masked off, so only the colour channels must be white.
  for (std::uint32_t p : pixels) ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CaptureRun, TracedFramesReplayOnTheirOwnToTheSamePictures) {
  const std::string replay = std::string(KELVARIN_BUILD_DIR) + "/bin/kelvarin-replay";
  if (!fs::exists(replay)) GTEST_SKIP() << "no " << replay;
  // The trace records the frames at 600 and 640. The replay then writes them in that order as
  // replay-0000.png and replay-0001.png, which are compared pixel for pixel with the stills.
  const RunResult run = Capture("--fps 5 --at 600,640 --png " + (dir_ / "still").string() +
                                " --trace " + (dir_ / "t.ktrace").string());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string command = replay + " " + (dir_ / "t.ktrace").string() +
                              " --device hal --out " + (dir_ / "replay").string() + " 2>&1";
  // std::system returns 0 only when the shell command exits with status 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::pair<const char*, const char*> pairs[] = {{"still-600.png", "replay-0000.png"},
                                                       {"still-640.png", "replay-0001.png"}};
  for (const auto& [still, replayed] : pairs) {
    std::vector<std::uint32_t> a, b;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    std::string error;
    ASSERT_TRUE(ReadPng((dir_ / still).string(), a, wa, ha, &error)) << error;
    ASSERT_TRUE(ReadPng((dir_ / replayed).string(), b, wb, hb, &error)) << error;
    EXPECT_TRUE(a == b) << still << " differs from its replay";
  }
  EXPECT_FALSE(fs::exists(dir_ / "replay-0002.png"));  // only the frames written
}

TEST_F(CaptureRun, VideoCarriesBothStreamsOfTheSameLength) {
  if (!ProgramOnPath("ffmpeg") || !ProgramOnPath("ffprobe")) GTEST_SKIP() << "no ffmpeg";
  // Without options the video is 640 by 480. --band with --scale 2 gives 1280 by 720.
  const std::pair<const char*, const char*> cases[] = {
      {"", "width=640|height=480"},
      {"--band --scale 2 --preset ultrafast --crf 30", "width=1280|height=720"},
  };
  for (const auto& [options, size] : cases) {
    SCOPED_TRACE(options);
    const fs::path video = dir_ / "range.mp4";
    const RunResult run =
        Capture("--fps 10 --from 1300 --to 1380 " + std::string(options) + " --out " + video.string());
    ASSERT_EQ(run.status, 0) << run.output;
    // A finished video must not leave its .partial file behind.
    EXPECT_FALSE(fs::exists(video.string() + ".partial"));
    const std::string probe = "ffprobe -v error -show_entries stream=codec_name,width,height,"
                              "pix_fmt,color_space,duration -of compact " + video.string() + " 2>&1";
    std::FILE* pipe = popen(probe.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::string streams;
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) streams.append(buffer, got);
    pclose(pipe);
    // The compact ffprobe line must show the H.264 stream with the expected size, 4:2:0 pixel
    // format and BT.709 colour space, in the order the entries were requested.
    EXPECT_NE(streams.find("codec_name=h264|" + std::string(size) + "|pix_fmt=yuv420p|color_space=bt709"),
              std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    // 80 SongPos units are 4.5 s: both streams last that long.
    std::istringstream lines(streams);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t at = line.find("duration=");
      ASSERT_NE(at, std::string::npos) << line;
      // Every stream line must carry a duration. The number starts 9 characters after "duration="
      // begins, and 80 units at 17.64 a second is about 4.5 s, inside 4.6 plus or minus 0.2.
      EXPECT_NEAR(std::atof(line.c_str() + at + 9), 4.6, 0.2) << line;
    }
  }
}

TEST_F(CaptureRun, TheVideoDecodesToTheFramesRendered) {
  // One run writes the video and the PNG of each of its frames; the video, decoded as its
  // tags say (BT.709, video range), is close to them frame by frame. These frames give
  // about 35 dB; a wrong range, swapped chroma planes or frames out of step give 25 dB or
  // less.
  if (!ProgramOnPath("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  const fs::path video = dir_ / "range.mp4", frames = dir_ / "frames";
  const RunResult run = Capture("--fps 10 --from 1300 --to 1380 --out " + video.string() +
                                " --frames " + frames.string());
  ASSERT_EQ(run.status, 0) << run.output;
  // ffmpeg converts the video to RGB using BT.709 video range and compares it frame by frame with
  // the PNG sequence read at 10 fps from frame-000000. The psnr filter reports an average and a
  // minimum in decibels.
  const std::string compare =
      "ffmpeg -hide_banner -nostdin -i " + video.string() + " -framerate 10 -start_number 0 -i " +
      (frames / "frame-%06d.png").string() +
      " -lavfi '[0:v]scale=in_color_matrix=bt709:in_range=tv,format=rgb24[v];"
      "[1:v]format=rgb24[f];[v][f]psnr' -f null -";
  const std::string report = Output(compare);
  EXPECT_GT(NumberAfter(report, "average:"), 32.0) << report;
  EXPECT_GT(NumberAfter(report, "min:"), 30.0) << report;
}

TEST_F(CaptureRun, AScaledCaptureHasItsSizeAndTheTraceOfTheShowsCalls) {
  struct Case {
    const char* options;
    const char* name;
    int width, height;
  };
  // The output size is the 640 by 360 band times --scale, so 3 gives 1920 by 1080. --ssaa 2 does
  // not change the size: --scale 2 with it still gives 1280 by 720.
  const Case cases[] = {{"", "k1", 640, 360}, {"--scale 3", "k3", 1920, 1080},
                        {"--scale 2 --ssaa 2", "k2s2", 1280, 720}};
  std::string traces[std::size(cases)];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const fs::path folder = dir_ / c.name;
    fs::create_directories(folder);
    const RunResult run = Capture("--fps 5 --band --at 600 --png " + (folder / "still").string() +
                                  " --trace " + (folder / "t.ktrace").string() + " " + c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPng((folder / "still-600.png").string(), pixels, width, height, &error)) << error;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
    traces[i] = Slurp(folder / "t.ktrace");
    EXPECT_FALSE(traces[i].empty());
    // Each trace must equal the unscaled one, so scaling and supersampling must leave the traced
    // calls unchanged. The first case is compared with itself.
    EXPECT_EQ(traces[i], traces[0]) << c.name;
  }
}

TEST_F(CaptureRun, FailuresAreReportedAndLeaveNothingBehind) {
  const fs::path video = dir_ / "show.mp4";
  // An empty PATH hides ffmpeg; the run must exit with status 1 and name ffmpeg in its message.
  const RunResult noFfmpeg = Capture("--out " + video.string(), "PATH=/nonexistent");
  EXPECT_EQ(noFfmpeg.status, 1);
  EXPECT_NE(noFfmpeg.output.find("ffmpeg"), std::string::npos) << noFfmpeg.output;

  // The PNG cannot be written into a folder that does not exist; the run must exit with status 1
  // and report "cannot write".
  const RunResult unwritable = Capture("--at 10 --png /nonexistent-folder/still");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos) << unwritable.output;

  const std::string noShow =
      kCapture + " --show-dir " + dir_.string() + " --null 2>&1 | grep -q 'content is missing'";
  EXPECT_EQ(std::system(noShow.c_str()), 0);
  // Neither the video named in the first run nor its .partial file may be left behind.
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(video.string() + ".partial"));
}

}  // namespace
