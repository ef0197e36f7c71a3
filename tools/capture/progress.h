// A progress bar on standard error: frames done, rate, time left and the output's size.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t totalFrames);
  // Redraws at most a few times a second (every 10 % when standard error is no terminal);
  // `outputBytes` is asked for only when the line is drawn.
  template <typename BytesSoFar>
  void Update(std::uint64_t framesDone, const BytesSoFar& outputBytes) {
    if (Due(framesDone)) Draw(framesDone, outputBytes());
  }
  // The final line: frames, the average rate and the output's size.
  void Finish(std::uint64_t framesDone, std::uint64_t outputBytes);
  double FramesPerSecond(std::uint64_t framesDone) const;

 private:
  bool Due(std::uint64_t framesDone);
  void Draw(std::uint64_t framesDone, std::uint64_t outputBytes);

  std::uint64_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  int lastDecile_ = -1;
};
