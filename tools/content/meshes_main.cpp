// kelvarin-meshes OUTDIR: writes the show's 17 mesh files into OUTDIR.
#include <cstdio>

#include "tools/content/file_output.h"
#include "tools/content/show_meshes.h"
#include "tools/content/xfile_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvarin-meshes OUTDIR\n");
    return 2;
  }
  for (content::MeshFile& file : content::ShowMeshFiles()) {
    const std::string name = file.name;
    if (!content::WriteFile(std::string(argv[1]) + "/" + name,
                                     content::WriteXFile(std::move(file)))) {
      return 1;
    }
  }
  return 0;
}
