// D3DXComputeNormals: per-vertex normals from the faces, area-weighted, by vertex index
// (vertices at the same position with different indices keep separate normals).
#include <vector>

#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/vector_math.h"

// Indexes the vertices without bounds checks. CreateMeshFromGeometry has already required three
// in-range indices per face.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  BYTE* vertexBytes = nullptr;
  BYTE* indexBytes = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &vertexBytes))) return D3DERR_INVALIDCALL;
  // When the index lock fails, the vertex buffer is unlocked first so the mesh is not left locked.
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexBytes))) {
    mesh->UnlockVertexBuffer();
    return D3DERR_INVALIDCALL;
  }
  auto* vertices = reinterpret_cast<D3DMeshVertex*>(vertexBytes);
  const auto* indices = reinterpret_cast<const std::uint32_t*>(indexBytes);
  const DWORD vertexCount = mesh->GetNumVertices();
  const DWORD faceCount = mesh->GetNumFaces();

  std::vector<D3DXVECTOR3> sums(vertexCount);
  for (DWORD f = 0; f < faceCount; ++f) {
    const std::uint32_t* tri = indices + 3 * std::size_t{f};
    const D3DMeshVertex& v0 = vertices[tri[0]];
    const D3DMeshVertex& v1 = vertices[tri[1]];
    const D3DMeshVertex& v2 = vertices[tri[2]];
    const D3DXVECTOR3 p0(v0.x, v0.y, v0.z), p1(v1.x, v1.y, v1.z), p2(v2.x, v2.y, v2.z);
    // The cross product's direction follows the winding and its length is twice the area. For
    // (0,0,0), (1,0,0), (0,1,0): a=(-1,0,0), b=(0,-1,0), and a×b=(0,0,1), length 1 for an area of
    // 0.5.
    const D3DXVECTOR3 a = p0 - p1, b = p0 - p2;
    D3DXVECTOR3 face;
    D3DXVec3Cross(&face, &a, &b);  // twice the triangle's area long
    for (int k = 0; k < 3; ++k) sums[tri[k]] = sums[tri[k]] + face;
  }
  for (DWORD i = 0; i < vertexCount; ++i) {
    D3DXVECTOR3 n = sums[i];
    // An unused vertex, or one whose face vectors cancel, would otherwise be normalised from a
    // near-zero length. Such vertices get the zero normal instead.
    if (D3DXVec3Dot(&n, &n) <= 1e-10f) {
      n = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
      D3DXVec3Normalize(&n, &n);
    }
    vertices[i].nx = n.x;
    vertices[i].ny = n.y;
    vertices[i].nz = n.z;
  }
  // Unlocks in the reverse order of locking.
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return S_OK;
}
