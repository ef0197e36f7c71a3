/*
 * Lists the show's 17 mesh files and wraps one mesh in a named frame. Each call to ShowMeshFiles
 * builds every file afresh, in this fixed order; SingleMeshFrame moves the mesh into the frame
 * beside its transform.
 */
#include "tools/content/show_meshes.h"

namespace content {

Frame SingleMeshFrame(std::string name, Mesh mesh, Matrix transform) {
  Frame frame;
  frame.name = std::move(name);
  frame.transform = transform;
  frame.meshes.push_back(std::move(mesh));
  return frame;
}

std::vector<MeshFile> ShowMeshFiles() {
  return {MakeSpeeder(), MakeTube(),    MakeTube2(),    MakeObject01(), MakePlane(),
          MakePlane1x1(), MakePsource(), MakePallo(),   MakeCyborg(),   MakeA04(),
          MakeGiga(),     MakeModel031(), MakeModel032(), MakeA01(),    MakeHalf021(),
          MakeHalf022(),  MakePlane4x1()};
}

}  // namespace content
