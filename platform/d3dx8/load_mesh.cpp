// D3DXLoadMeshFromX: reads a .x file named in the show's form ("3d\\tube.x") and makes
// one mesh of everything in it.
#include <string>
#include <vector>

#include "platform/d3dx8/mesh_factory.h"
#include "platform/posix/regular_file.h"

namespace {

constexpr long kMaxFileBytes = 256L << 20;  // far above any mesh the show draws

}  // namespace

HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device,
                          ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                          DWORD* numMaterials, ID3DXMesh** mesh) {
  if (!fileName || !device || !mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (adjacency || materials) return E_NOTIMPL;

  std::string path(fileName);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::vector<std::uint8_t> bytes;
  // Only a regular file is read: a FIFO would block and a device could never end.
  if (!ReadRegularFile(path.c_str(), bytes, kMaxFileBytes)) return D3DXERR_INVALIDDATA;

  xfile::MeshGeometry geometry;
  std::string error;
  switch (xfile::ReadXFile(bytes, geometry, error)) {
    case xfile::ReadStatus::Ok: break;
    case xfile::ReadStatus::Malformed: return D3DXERR_INVALIDDATA;
    case xfile::ReadStatus::NoMesh: return D3DXERR_LOADEDMESHHASNODATA;
  }
  const DWORD subsets = geometry.materialCount;
  const HRESULT hr = CreateMeshFromGeometry(device, options, std::move(geometry),
                                            D3DTraceMeshSource{fileName, fileName, false}, mesh);
  if (SUCCEEDED(hr) && numMaterials) *numMaterials = subsets;
  return hr;
}
