// From the meshes of a .x file to one triangle mesh: a position whose corners carry
// different normals becomes one vertex per normal, frame transforms are applied, faces
// are fanned into triangles, meshes are merged with their material ids shifted, and the
// triangles are grouped by material id.
#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

#include "platform/d3dx8/xfile_reader.h"

namespace xfile {
namespace {

// One vertex made for a position and the exact normal it carries; the vertices of one
// position form a chain (few positions have more than a handful of normals).
struct Split {
  std::uint32_t nx, ny, nz;
  std::uint32_t vertex;
  std::uint32_t next;  // the position's previous split, or kNoSplit
};
constexpr std::uint32_t kNoSplit = std::numeric_limits<std::uint32_t>::max();

// Normals are compared by value, so -0 and +0 are the same normal.
std::uint32_t ValueBits(float f) { return std::bit_cast<std::uint32_t>(f + 0.0f); }

// The vertices of one mesh and the vertex index of each face corner. A position keeps its
// index for the first normal seen on it; every further distinct normal is a new vertex
// appended after the file's vertices. Positions no face uses keep a zero normal.
void SplitByNormal(const MeshObject& mesh, std::vector<D3DMeshVertex>& vertices,
                   std::vector<std::uint32_t>& cornerVertices) {
  vertices.resize(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    D3DMeshVertex& v = vertices[i];
    v = D3DMeshVertex{mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z,
                      0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (mesh.hasTexCoords) {
      v.u = mesh.texCoords[i][0];
      v.v = mesh.texCoords[i][1];
    }
  }
  cornerVertices = mesh.faceCorners;
  if (!mesh.hasNormals) return;
  std::vector<std::uint32_t> lastSplit(mesh.positions.size(), kNoSplit);
  std::vector<Split> splits;
  for (std::size_t c = 0; c < mesh.faceCorners.size(); ++c) {
    const std::uint32_t p = mesh.faceCorners[c];
    const D3DXVECTOR3& n = mesh.normals[mesh.normalCorners[c]];
    const std::uint32_t nx = ValueBits(n.x), ny = ValueBits(n.y), nz = ValueBits(n.z);
    std::uint32_t s = lastSplit[p];
    while (s != kNoSplit && !(splits[s].nx == nx && splits[s].ny == ny && splits[s].nz == nz))
      s = splits[s].next;
    if (s != kNoSplit) {
      cornerVertices[c] = splits[s].vertex;
      continue;
    }
    std::uint32_t index = p;
    if (lastSplit[p] != kNoSplit) {
      index = static_cast<std::uint32_t>(vertices.size());
      vertices.push_back(vertices[p]);
    }
    vertices[index].nx = n.x;
    vertices[index].ny = n.y;
    vertices[index].nz = n.z;
    splits.push_back({nx, ny, nz, index, lastSplit[p]});
    lastSplit[p] = static_cast<std::uint32_t>(splits.size() - 1);
    cornerVertices[c] = index;
  }
}

void Transform(std::vector<D3DMeshVertex>& vertices, const D3DXMATRIX& m) {
  for (D3DMeshVertex& v : vertices) {
    D3DXVECTOR3 p(v.x, v.y, v.z), n(v.nx, v.ny, v.nz);
    D3DXVec3TransformCoord(&p, &p, &m);
    D3DXVec3TransformNormal(&n, &n, &m);
    D3DXVec3Normalize(&n, &n);
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
  }
}

}  // namespace

bool BuildMeshGeometry(const std::vector<PlacedMesh>& meshes, MeshGeometry& geometry,
                       std::string& error) {
  geometry = MeshGeometry{};
  std::vector<std::uint32_t> indices, attributes;
  std::uint64_t materialCount = 0;
  for (const PlacedMesh& placed : meshes) {
    const MeshObject& mesh = placed.mesh;
    std::vector<D3DMeshVertex> vertices;
    std::vector<std::uint32_t> cornerVertices;
    SplitByNormal(mesh, vertices, cornerVertices);
    if (placed.transformed) Transform(vertices, placed.transform);

    const std::uint64_t base = geometry.vertices.size();
    if (base + vertices.size() > std::numeric_limits<std::uint32_t>::max()) {
      error = "too many vertices";
      return false;
    }
    geometry.vertices.insert(geometry.vertices.end(), vertices.begin(), vertices.end());

    std::size_t corner = 0;
    for (std::size_t f = 0; f < mesh.faceSizes.size(); ++f) {
      const std::uint32_t n = mesh.faceSizes[f];
      const std::uint64_t attribute =
          materialCount + (mesh.faceMaterials.empty() ? 0 : mesh.faceMaterials[f]);
      if (attribute > std::numeric_limits<std::uint32_t>::max()) {
        error = "too many materials";
        return false;
      }
      const std::uint32_t* face = cornerVertices.data() + corner;
      for (std::uint32_t k = 1; k + 1 < n; ++k) {
        indices.push_back(static_cast<std::uint32_t>(base + face[0]));
        indices.push_back(static_cast<std::uint32_t>(base + face[k]));
        indices.push_back(static_cast<std::uint32_t>(base + face[k + 1]));
        attributes.push_back(static_cast<std::uint32_t>(attribute));
      }
      corner += n;
    }
    materialCount += mesh.materialCount;
  }
  geometry.materialCount = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(materialCount, std::numeric_limits<std::uint32_t>::max()));

  // Group the triangles by attribute, keeping file order within each group.
  std::vector<std::uint32_t> order(attributes.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return attributes[a] < attributes[b];
  });
  geometry.indices.reserve(indices.size());
  geometry.attributes.reserve(attributes.size());
  for (const std::uint32_t t : order) {
    geometry.indices.insert(geometry.indices.end(), indices.begin() + 3 * t,
                            indices.begin() + 3 * t + 3);
    geometry.attributes.push_back(attributes[t]);
  }
  return true;
}

ReadStatus ReadXFile(std::span<const std::uint8_t> file, MeshGeometry& geometry,
                     std::string& error) {
  std::vector<PlacedMesh> meshes;
  if (!ParseXFile(file, meshes, error)) return ReadStatus::Malformed;
  if (meshes.empty()) {
    error = "the file holds no mesh";
    return ReadStatus::NoMesh;
  }
  if (!BuildMeshGeometry(meshes, geometry, error)) return ReadStatus::Malformed;
  // The platform cannot make a mesh without faces either.
  if (geometry.attributes.empty()) {
    error = "the file's meshes have no faces";
    return ReadStatus::NoMesh;
  }
  return ReadStatus::Ok;
}

}  // namespace xfile
