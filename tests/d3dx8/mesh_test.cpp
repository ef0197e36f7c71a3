// Meshes as the banks use them: loading by the show's file names, drawing subsets through
// the device, locking, reference counting, and D3DXComputeNormals.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/mesh_factory.h"
#include "tests/d3dx8/fake_device.h"

namespace {

const std::string kFixtures = std::string(KELVARIN_FIXTURE_DIR) + "/d3dx8";

std::vector<std::uint32_t> Subset(ID3DXMesh* mesh, FakeDevice& device, DWORD subset) {
  device.draws.clear();
  EXPECT_EQ(mesh->DrawSubset(subset), D3D_OK);
  EXPECT_EQ(device.draws.size(), 1u);
  return device.draws.empty() ? std::vector<std::uint32_t>{} : device.draws[0].indices;
}

TEST(Mesh, LoadsByBackslashNameAndDrawsEachSubsetInOneCall) {
  FakeDevice device;
  const std::string name = kFixtures + "\\two_subsets.x";
  ID3DXMesh* mesh = nullptr;
  DWORD materials = 0;
  ASSERT_EQ(D3DXLoadMeshFromX(name.c_str(), D3DXMESH_MANAGED, &device, nullptr, nullptr,
                              &materials, &mesh),
            D3D_OK);
  EXPECT_EQ(device.refs, 2u);  // the mesh holds the device
  EXPECT_EQ(materials, 2u);
  EXPECT_EQ(mesh->GetNumVertices(), 6u);
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  EXPECT_EQ(mesh->TraceSource().name, name);
  EXPECT_EQ(mesh->TraceSource().path, name);
  EXPECT_FALSE(mesh->TraceSource().flipNormals);

  EXPECT_EQ(Subset(mesh, device, 0), (std::vector<std::uint32_t>{1, 2, 5, 1, 5, 4}));
  EXPECT_EQ(device.draws[0].subset, 0u);
  EXPECT_EQ(device.draws[0].vertexCount, 6u);
  EXPECT_EQ(device.draws[0].sourceName, name);
  EXPECT_EQ(Subset(mesh, device, 1), (std::vector<std::uint32_t>{0, 3, 2, 0, 2, 1}));
  EXPECT_TRUE(Subset(mesh, device, 7).empty());  // no such subset: nothing drawn

  DWORD ranges = 0;
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &ranges), D3D_OK);
  ASSERT_EQ(ranges, 2u);
  D3DXATTRIBUTERANGE table[2];
  mesh->GetAttributeTable(table, &ranges);
  EXPECT_EQ(table[0].AttribId, 0u);
  EXPECT_EQ(table[0].FaceStart, 0u);
  EXPECT_EQ(table[0].FaceCount, 2u);
  EXPECT_EQ(table[0].VertexStart, 1u);
  EXPECT_EQ(table[0].VertexCount, 5u);
  EXPECT_EQ(table[1].AttribId, 1u);
  EXPECT_EQ(table[1].FaceStart, 2u);

  // Texture coordinates arrive in the vertex buffer; writes through the lock stick.
  BYTE* bytes = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &bytes), D3D_OK);
  auto* vertices = reinterpret_cast<D3DMeshVertex*>(bytes);
  EXPECT_EQ(vertices[1].u, 0.5f);
  EXPECT_EQ(vertices[5].x, 2.0f);
  vertices[5].nx = -1.0f;
  ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  EXPECT_EQ(reinterpret_cast<D3DMeshVertex*>(bytes)[5].nx, -1.0f);
  mesh->UnlockVertexBuffer();

  EXPECT_EQ(mesh->AddRef(), 2u);
  EXPECT_EQ(mesh->Release(), 1u);
  EXPECT_EQ(mesh->Release(), 0u);
  EXPECT_EQ(device.refs, 1u);
}

TEST(Mesh, LoadFailuresLeaveNoMesh) {
  FakeDevice device;
  struct Case {
    std::string file;
    HRESULT expected;
  };
  const Case cases[] = {
      {kFixtures + "/no_such_file.x", D3DXERR_INVALIDDATA},
      {kFixtures + "/truncated.x", D3DXERR_INVALIDDATA},
      {kFixtures + "/no_mesh.x", D3DXERR_LOADEDMESHHASNODATA},
      {kFixtures, D3DXERR_INVALIDDATA},  // a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(&device);  // must be overwritten
    EXPECT_EQ(D3DXLoadMeshFromX(c.file.c_str(), D3DXMESH_MANAGED, &device, nullptr, nullptr,
                                nullptr, &mesh),
              c.expected);
    EXPECT_EQ(mesh, nullptr);
  }
  // Adjacency and materials are not produced: asking for them is refused, not ignored.
  ID3DXBuffer* adjacency = nullptr;
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXLoadMeshFromX((kFixtures + "/two_subsets.x").c_str(), D3DXMESH_MANAGED, &device,
                              &adjacency, nullptr, nullptr, &mesh),
            E_NOTIMPL);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(device.refs, 1u);
}

ID3DXMesh* MakeMesh(FakeDevice& device, std::vector<D3DMeshVertex> vertices,
                    std::vector<std::uint32_t> indices) {
  xfile::MeshGeometry g;
  g.vertices = std::move(vertices);
  g.attributes.assign(indices.size() / 3, 0);
  g.indices = std::move(indices);
  g.materialCount = 1;
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(CreateMeshFromGeometry(&device, D3DXMESH_MANAGED, std::move(g), {}, &mesh), D3D_OK);
  return mesh;
}

TEST(Mesh, InconsistentGeometryIsRefused) {
  FakeDevice device;
  struct Case {
    const char* name;
    std::vector<std::uint32_t> indices, attributes;
  };
  for (const Case& c : {Case{"index past the vertices", {0, 1, 3}, {0}},
                        Case{"attributes not grouped", {0, 1, 2, 0, 2, 1}, {1, 0}},
                        Case{"attribute count", {0, 1, 2}, {0, 0}}}) {
    SCOPED_TRACE(c.name);
    xfile::MeshGeometry g;
    g.vertices.resize(3);
    g.indices = c.indices;
    g.attributes = c.attributes;
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(CreateMeshFromGeometry(&device, 0, std::move(g), {}, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
  }
  EXPECT_EQ(device.refs, 1u);
}

D3DMeshVertex At(float x, float y, float z) {
  // Stale normals that the computation must replace.
  return D3DMeshVertex{x, y, z, 7.0f, 7.0f, 7.0f, 0.0f, 0.0f};
}

std::vector<float> NormalOf(ID3DXMesh* mesh, DWORD index) {
  BYTE* bytes = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  const D3DMeshVertex v = reinterpret_cast<D3DMeshVertex*>(bytes)[index];
  mesh->UnlockVertexBuffer();
  return {v.nx, v.ny, v.nz};
}

TEST(ComputeNormals, SumsFaceVectorsWeightedByArea) {
  FakeDevice device;
  // Vertex 0 is shared by a 1x1 triangle in the xy plane and a 3x3 triangle in the xz plane.
  // Face vectors (p0 - p1) x (p0 - p2): (0, 0, 1) and (0, -9, 0); their sum (0, -9, 1).
  ID3DXMesh* mesh = MakeMesh(device,
                             {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(3, 0, 0), At(0, 0, 3)},
                             {0, 1, 2, 0, 3, 4});
  ASSERT_EQ(D3DXComputeNormals(mesh), D3D_OK);
  const float len = std::sqrt(82.0f);
  const std::vector<float> n0 = NormalOf(mesh, 0);
  EXPECT_FLOAT_EQ(n0[0], 0.0f);
  EXPECT_FLOAT_EQ(n0[1], -9.0f / len);
  EXPECT_FLOAT_EQ(n0[2], 1.0f / len);
  EXPECT_EQ(NormalOf(mesh, 1), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(NormalOf(mesh, 4), (std::vector<float>{0, -1, 0}));
  mesh->Release();
}

TEST(ComputeNormals, ByIndexNotPositionAndZeroBelowThreshold) {
  FakeDevice device;
  // Triangles 0 and 1 meet at (1, 0, 0) through different indices (1 and 3), so each keeps
  // its own normal. Triangle 2 has legs of 1e-3 (squared sum 1e-12: zero), triangle 3 legs
  // of 1e-2 (squared sum 1e-8: kept). Vertex 11 belongs to no triangle.
  ID3DXMesh* mesh = MakeMesh(
      device,
      {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(1, 0, 0), At(2, 0, 0), At(1, 0, 1),
       At(5, 5, 5), At(5.001f, 5, 5), At(5, 5.001f, 5), At(0, 0, 0), At(0.01f, 0, 0),
       At(9, 9, 9), At(0, 0.01f, 0)},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
  D3DXComputeNormals(mesh);
  EXPECT_EQ(NormalOf(mesh, 1), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(NormalOf(mesh, 3), (std::vector<float>{0, -1, 0}));
  EXPECT_EQ(NormalOf(mesh, 6), (std::vector<float>{0, 0, 0}));
  const std::vector<float> kept = NormalOf(mesh, 9);
  EXPECT_FLOAT_EQ(kept[2], 1.0f);
  EXPECT_EQ(NormalOf(mesh, 11), (std::vector<float>{0, 0, 0}));
  mesh->Release();
}

}  // namespace
