// kelvarin-meshes OUTDIR: writes the show's 17 mesh files into OUTDIR.
#include <cstdio>

#include "tools/cli/standard_options.h"
#include "tools/content/file_output.h"
#include "tools/content/show_meshes.h"
#include "tools/content/xfile_writer.h"

namespace {

constexpr ProgramText kProgram{"kelvarin-meshes",
                               "usage: kelvarin-meshes OUTDIR\n"
                               "Writes the show's meshes as text .x files into OUTDIR.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = AnswerHelpOrVersion(argc, argv, kProgram)) return *answered;
  const auto operands = OperandsOnly(argc, argv, kProgram);
  if (!operands) return kExitUsage;
  if (operands->size() != 1) return UsageError(kProgram, "needs one output folder");
  const std::string& outDir = operands->front();
  // Every file is built before the first one is written.
  for (content::MeshFile& file : content::ShowMeshFiles()) {
    // The name is copied first, because the file is moved from in the call below.
    const std::string name = file.name;
    // The first failed write ends the run with exit status 1, and the files already written stay
    // in OUTDIR.
    if (!content::WriteFile(outDir + "/" + name, content::WriteXFile(std::move(file)))) return 1;
  }
  return 0;
}
