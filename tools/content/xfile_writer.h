// Writes a MeshFile as a text `.x` file (format "xof 0302txt 0032").
// Each mesh gets MeshNormals with one normal per vertex and a face list equal to the
// mesh's own (so the loader never splits a vertex), one texture coordinate per vertex,
// and a material list that defines its subsets. Output is byte-for-byte deterministic.
#pragma once

#include <string>

#include "tools/content/mesh_model.h"

namespace content {

// Fills in every mesh's smooth normals and returns the file's text.
std::string WriteXFile(MeshFile file);

}  // namespace content
