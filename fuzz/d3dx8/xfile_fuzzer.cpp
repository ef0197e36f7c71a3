// Feeds arbitrary bytes to the .x reader; whatever loads is made into a mesh, given
// computed normals and drawn, so every index the reader lets through is used.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/d3dx8/mesh_factory.h"
#include "tests/d3dx8/fake_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xfile::MeshGeometry geometry;
  std::string error;
  if (xfile::ReadXFile(std::span(data, size), geometry, error) != xfile::ReadStatus::Ok)
    return 0;
  const std::uint32_t materials = geometry.materialCount;
  FakeDevice device;
  ID3DXMesh* mesh = nullptr;
  if (FAILED(CreateMeshFromGeometry(&device, D3DXMESH_MANAGED, std::move(geometry), {}, &mesh)))
    return 0;
  D3DXComputeNormals(mesh);
  for (std::uint32_t subset = 0; subset < materials && subset < 64; ++subset)
    mesh->DrawSubset(subset);
  mesh->Release();
  return 0;
}
