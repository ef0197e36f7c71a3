// Makes an ID3DXMesh from loaded geometry (internal to the D3DX layer and its tests).
// Depends on platform/d3dx8/mesh.h and xfile_reader.h.
#pragma once

#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/xfile_reader.h"

// Takes the geometry over; the mesh holds a reference to `device`. Geometry whose indices
// leave the vertex array, or whose triangles are not grouped by attribute, is refused.
HRESULT CreateMeshFromGeometry(IDirect3DDevice8* device, DWORD options,
                               xfile::MeshGeometry&& geometry, D3DTraceMeshSource source,
                               ID3DXMesh** mesh);
