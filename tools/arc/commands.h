// kelvarin-arc: one procedure per command; each returns the process exit status.
#pragma once

#include "tools/arc/arc_options.h"

int ListCommand(const ArcOptions& options);
int TestCommand(const ArcOptions& options);
int ExtractCommand(const ArcOptions& options);
int PrintCommand(const ArcOptions& options);

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
