// kelvarin-capture: records the show, run on a virtual clock, to a video, PNG frames or a
// call trace, without a display or a sound card.
#include <cstdio>
#include <filesystem>

#include "platform/posix/stop_signals.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"
#include "tools/cli/standard_options.h"

int main(int argc, char** argv) {
  const std::string usage = CaptureUsage();
  if (auto answered = AnswerHelpOrVersion(argc, argv, {"kelvarin-capture", usage})) return *answered;
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "kelvarin-capture: %s\n\n%s", error.c_str(), CaptureUsage().c_str());
    return 2;
  }
  // Output names stay relative to where the program was started, wherever the show is.
  std::error_code code;
  const std::filesystem::path startFolder = std::filesystem::current_path(code);
  if (code) {
    std::fprintf(stderr, "kelvarin-capture: cannot tell the current folder: %s\n",
                 code.message().c_str());
    return 1;
  }
  AnchorOutputPaths(options, startFolder);
  const int status = RunCapture(options);
  // Stopped by a signal, the capture has kept what it wrote; it still ends as the signal
  // says, so that a script running it stops too.
  if (StopRequested()) EndByStopSignal();
  return status;
}
