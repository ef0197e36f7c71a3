// The .x file reader: from the bytes of a text or binary .x file to the mesh objects it
// holds (with the transform of the frames around each), and from those to one merged,
// triangulated mesh. Depends on platform/d3dx8/vector_math.h and xfile_lexer.h.
// Limits: compressed (tzip/bzip) files are refused; only the templates that shape a mesh
// (Frame, FrameTransformMatrix, Mesh, MeshNormals, MeshTextureCoords, MeshMaterialList) are
// read, every other object is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/d3dx8/vector_math.h"

namespace xfile {

// One Mesh data object as stored in the file.
struct MeshObject {
  std::vector<D3DXVECTOR3> positions;
  std::vector<std::uint32_t> faceSizes;    // corners of each face (3 or more)
  std::vector<std::uint32_t> faceCorners;  // position index of each corner, face after face
  bool hasNormals = false;
  std::vector<D3DXVECTOR3> normals;          // normalised on load
  std::vector<std::uint32_t> normalCorners;  // normal index of each corner, as faceCorners
  bool hasTexCoords = false;
  std::vector<std::array<float, 2>> texCoords;  // one per position
  std::uint32_t materialCount = 1;              // without a material list: one subset
  std::vector<std::uint32_t> faceMaterials;     // per face; empty means all 0
};

// A mesh and the product of the frame transforms around it (innermost first).
struct PlacedMesh {
  MeshObject mesh;
  bool transformed = false;  // false: no frame transform applies, positions are final
  D3DXMATRIX transform;
};

// The meshes of a whole file in file order. False with `error` set on malformed input.
bool ParseXFile(std::span<const std::uint8_t> file, std::vector<PlacedMesh>& meshes,
                std::string& error);

// The loaded mesh: vertices after splitting by normal, transforming and merging; three
// indices per triangle, triangles grouped by attribute (stable, so file order is kept
// within each group).
struct MeshGeometry {
  std::vector<D3DMeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<std::uint32_t> attributes;  // per triangle, non-decreasing
  std::uint32_t materialCount = 0;        // sum over the merged meshes
};

bool BuildMeshGeometry(const std::vector<PlacedMesh>& meshes, MeshGeometry& geometry,
                       std::string& error);

enum class ReadStatus { Ok, Malformed, NoMesh };

// ParseXFile and BuildMeshGeometry together; `error` says why on failure.
ReadStatus ReadXFile(std::span<const std::uint8_t> file, MeshGeometry& geometry,
                     std::string& error);

}  // namespace xfile
