// ID3DXMesh: an indexed triangle mesh with the vertex layout XYZ|NORMAL|TEX1
// (D3DMeshVertex), its faces grouped into subsets by attribute id; loaded from .x files by
// D3DXLoadMeshFromX and given normals by D3DXComputeNormals.
// Depends on platform/d3d8/d3d8.h; draws through IDirect3DDevice8::DrawMeshTriangles.
// Limits: indices are always 32-bit; no adjacency or material outputs; options only
// select the pool, which makes no difference here.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/errors.h"

constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// Faces [FaceStart, FaceStart + FaceCount) carry attribute AttribId and use vertices
// [VertexStart, VertexStart + VertexCount).
struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

struct ID3DXBuffer;

struct ID3DXMesh {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Draws the faces of attribute `attribId` in their stored order (file order within a
  // subset) with one DrawMeshTriangles call; an absent subset draws no triangles.
  virtual HRESULT DrawSubset(DWORD attribId) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetOptions() = 0;
  // Adds a reference to the device, as the platform does.
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  // The vertices as D3DMeshVertex records (32 bytes each), writable until unlocked.
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  // Three std::uint32_t per face.
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // One entry per subset in attribute order; with `table` null only `*size` is set.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
  // Extension: how the call trace names this mesh. The loader fills name and path with
  // the file name it was given; the mesh bank sets flipNormals when it negates them.
  virtual D3DTraceMeshSource& TraceSource() = 0;

 protected:
  virtual ~ID3DXMesh() = default;
};

// Loads every mesh of a .x file (text or binary) into one mesh. `fileName` may use the
// show's backslashes ("3d\\tube.x"). Adjacency and material outputs must be null;
// `numMaterials` (optional) receives the number of subsets. Malformed files fail with
// D3DXERR_INVALIDDATA, a file without a mesh with D3DXERR_LOADEDMESHHASNODATA.
HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device,
                          ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                          DWORD* numMaterials, ID3DXMesh** mesh);

// Replaces every vertex normal by the normalised sum of the face vectors
// (p0 - p1) x (p0 - p2) of the triangles using that vertex index (larger faces weigh more);
// a sum whose squared length is at most 1e-10 gives the zero normal.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh);
