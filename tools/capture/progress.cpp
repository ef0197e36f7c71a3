/*
 * Keeps the start time for the rate and either the last redraw time (terminal) or the last decile
 * (otherwise). Due checks these before Draw is called, and Finish's closing line clears any bar
 * left on a terminal.
 */
#include "tools/capture/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

ProgressBar::ProgressBar(std::uint64_t totalFrames)
    : total_(std::max<std::uint64_t>(totalFrames, 1)),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

double ProgressBar::FramesPerSecond(std::uint64_t framesDone) const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return seconds > 0.0 ? static_cast<double>(framesDone) / seconds : 0.0;
}

bool ProgressBar::Due(std::uint64_t framesDone) {
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t done = std::min(framesDone, total_);
  if (terminal_) {
    if (now - lastDraw_ < std::chrono::milliseconds(250)) return false;
  } else {
    // With no terminal, a line is printed only when the tenths done change: 45 of 100 frames gives
    // decile 4. Since lastDecile_ starts at -1, a run prints at most 11 lines.
    const int decile = static_cast<int>(done * 10 / total_);
    if (decile == lastDecile_) return false;
    lastDecile_ = decile;
  }
  lastDraw_ = now;
  return true;
}

void ProgressBar::Draw(std::uint64_t framesDone, std::uint64_t outputBytes) {
  const std::uint64_t done = std::min(framesDone, total_);
  const double rate = FramesPerSecond(framesDone);
  const int width = 30;
  const int filled = static_cast<int>(done * width / total_);
  // Time left is frames remaining over the average rate: 600 frames at 30 fps gives 20 s, printed
  // 0:20. Before any rate exists it is zero.
  const long left = rate > 0.0 ? static_cast<long>(static_cast<double>(total_ - done) / rate) : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(width - filled), '.');
  std::fprintf(stderr, "%s[%s] %llu/%llu frames  %.1f fps  %ld:%02ld left  %.1f MB   %s",
               terminal_ ? "\r" : "", bar.c_str(), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total_), rate, left / 60, left % 60,
               static_cast<double>(outputBytes) / 1e6, terminal_ ? "" : "\n");
  std::fflush(stderr);
}

void ProgressBar::Finish(std::uint64_t framesDone, std::uint64_t outputBytes) {
  // The escape clears the rest of the bar's line, so the shorter final line leaves no trace of it.
  std::fprintf(stderr, "%s%llu frames in %.1f s (%.1f fps), %.1f MB\n", terminal_ ? "\r\033[K" : "",
               static_cast<unsigned long long>(framesDone),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(),
               FramesPerSecond(framesDone), static_cast<double>(outputBytes) / 1e6);
}
