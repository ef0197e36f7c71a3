// How fast pictures reach the screen and what they cost the CPU: a 640x480 picture
// presented to a full-screen window for a few seconds, as the show presents its frames.
// In step with a 60 Hz display this gives about 60 presents per second, evenly spaced,
// with the CPU idle in between; the CPU's share includes the threads that scale the picture
// (not the display server's). Usage: present-rate [SECONDS] [--windowed]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "tools/cli/standard_options.h"

namespace {

LRESULT Proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr ProgramText kProgram{
    "present-rate",
    "usage: present-rate [SECONDS] [--windowed]\n"
    "Presents a 640x480 picture for SECONDS (default 3) to a full-screen window, or a\n"
    "window with --windowed, and prints presents per second, the spread of the gaps\n"
    "between them, the CPU they cost and how the picture was shown. Needs a display.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto status = AnswerHelpOrVersion(argc, argv, kProgram)) return *status;
  double seconds = 3.0;
  bool windowed = false;
  bool haveSeconds = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windowed") == 0) {
      windowed = true;
      continue;
    }
    char* end = nullptr;
    const double value = argv[i][0] == '-' ? 0.0 : std::strtod(argv[i], &end);
    if (haveSeconds || !(value > 0) || *end != '\0')
      return UsageError(kProgram, std::string("unknown argument '") + argv[i] + "'");
    seconds = value;
    haveSeconds = true;
  }
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Proc;
  windowClass.lpszClassName = "bench";
  HWND window = RegisterClassExA(&windowClass)
                    ? CreateWindowExA(0, "bench", "present-rate", WS_POPUP, 0, 0, 640, 480, nullptr,
                                      nullptr, nullptr, nullptr)
                    : nullptr;
  if (!window) {
    std::fprintf(stderr, "present-rate: no window (is there a display?)\n");
    return 1;
  }
  if (!windowed) SetWindowFullscreen(window, true);
  ShowWindow(window, SW_SHOW);

  std::vector<std::uint32_t> picture(640 * 480);
  std::vector<double> gapsMs, presentMs;  // gaps between presents; each present less its wait
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now(), previous = start;
  double cpuStart = CpuSeconds();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    std::fill(picture.begin(), picture.end(),
              static_cast<std::uint32_t>(gapsMs.size() * 0x010203u));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    const auto presentStart = Clock::now();
    PresentToWindow(window, picture.data(), 640, 480, nullptr, nullptr);
    auto now = Clock::now();
    presentMs.push_back(std::chrono::duration<double, std::milli>(now - presentStart).count() -
                        static_cast<double>(GetLastPresentWaitNs(window)) / 1e6);
    gapsMs.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
    previous = now;
  }
  double wall = std::chrono::duration<double>(previous - start).count();
  double cpu = CpuSeconds() - cpuStart;
  // The first of each includes setting up the presenter.
  gapsMs.erase(gapsMs.begin());
  presentMs.erase(presentMs.begin());
  std::sort(gapsMs.begin(), gapsMs.end());
  std::sort(presentMs.begin(), presentMs.end());
  auto at = [](const std::vector<double>& sorted, double p) {
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
  };
  const double presents = static_cast<double>(gapsMs.size() + 1);
  std::printf(
      "display %d Hz: %.1f presents/s; gap between presents p1 %.2f  p50 %.2f  p99 %.2f ms; "
      "a present, less its wait, p50 %.2f  p99 %.2f ms; CPU %.0f%% of one core, %.2f ms per "
      "present\npicture %s\n",
      GetDisplayRefreshRate(window), presents / wall, at(gapsMs, 0.01), at(gapsMs, 0.5),
      at(gapsMs, 0.99), at(presentMs, 0.5), at(presentMs, 0.99), 100 * cpu / wall,
      1000 * cpu / presents, DescribeWindowPresentation(window).c_str());
  DestroyWindow(window);
  return 0;
}
