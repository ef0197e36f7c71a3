// D3DXLoadMeshFromX: reads a .x file named in the show's form ("3d\\tube.x") and makes
// one mesh of everything in it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3dx8/mesh_factory.h"

namespace {

constexpr long kMaxFileBytes = 256L << 20;  // far above any mesh the show draws

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}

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
  if (!ReadWholeFile(path, bytes)) return D3DXERR_INVALIDDATA;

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
