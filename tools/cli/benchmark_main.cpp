// The main of every benchmark program: Google Benchmark's own command line (its --help lists
// its flags), plus --version as every program of the project answers it.
#include <benchmark/benchmark.h>

#include <string_view>

#include "tools/cli/standard_options.h"

int main(int argc, char** argv) {
  std::string_view name = argv[0];
  name.remove_prefix(name.find_last_of('/') + 1);  // npos + 1 == 0: no folder
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--version") return PrintVersion(name);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
