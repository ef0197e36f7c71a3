// The show's 17 mesh files (the directory 3d/), each built by its own function.
#pragma once

#include <vector>

#include "tools/content/mesh_model.h"

namespace content {

MeshFile MakePallo();     // ball, radius 35
MeshFile MakeTube();      // tunnel along z, radius 45, z -1000..1000
MeshFile MakeTube2();     // ribs inside the tunnel
MeshFile MakeSpeeder();   // craft: 0 glow, 1 rolling hull, 2 trailing pod
MeshFile MakePsource();   // machine of 20 parts
MeshFile MakeObject01();  // object and its halo rings
MeshFile MakeA04();       // backdrop
MeshFile MakeCyborg();    // figure, Z up, facing -Y, hanging below its origin
MeshFile MakeGiga();      // knot
MeshFile MakeModel031();  // small model
MeshFile MakeModel032();  // its glow cage
MeshFile MakeA01();       // twisted ring
MeshFile MakeHalf021();   // centre piece: core and lower dome
MeshFile MakeHalf022();   // centre piece: upper dome
MeshFile MakePlane();     // XZ square +-1
MeshFile MakePlane1x1();  // XY square +-0.5
MeshFile MakePlane4x1();  // XY picture card

std::vector<MeshFile> ShowMeshFiles();

// A frame holding one mesh of one material.
Frame SingleMeshFrame(std::string name, Mesh mesh, Matrix transform = {});

}  // namespace content
