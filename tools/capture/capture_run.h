// Runs the show's own start-up, frame loop and shutdown on the virtual clock and hands
// every frame it shows to the outputs the options ask for.
#pragma once

#include "tools/capture/capture_options.h"

// 0 when every output was written; otherwise 1 after a message on standard error.
int RunCapture(const CaptureOptions& options);
