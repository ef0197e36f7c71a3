// A progress bar on standard error: frames done, rate and time left.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t totalFrames);
  // Redraws at most a few times a second (every 10 % when standard error is no terminal).
  void Update(std::uint64_t framesDone);
  // The final line: frames and the average rate.
  void Finish(std::uint64_t framesDone);
  double FramesPerSecond(std::uint64_t framesDone) const;

 private:
  std::uint64_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  int lastDecile_ = -1;
};
