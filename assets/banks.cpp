// The texture bank (JPEG entries of the archive "data") and the mesh bank (.x files of 3d).
#include "assets/banks.h"

#include <cstdint>
#include <cstdlib>

#include "archive/reader.h"
#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"

IDirect3DTexture8* TextureBank[TextureSlotCount] = {};
IDirect3DTexture8* LoadingTexture = nullptr;
ID3DXMesh* MeshBank[MeshSlotCount] = {};

namespace {

constexpr const char* kArchivePath = "data";
constexpr const char* kArchivePassword = "t51608kqw3zhrnv";

// Entry of each TextureSlot, in loading order; circle.jpg fills two slots.
constexpr const char* kTextureEntries[TextureSlotCount] = {
    "speeder.jpg", "tex3.jpg",   "tex2.jpg", "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg",
    "13.jpg",      "keu.jpg",    "01.jpg",   "02.jpg",     "circle.jpg", "psource.jpg",
    "circle.jpg",  "dmg.jpg",    "dmg2.jpg", "dmg3.jpg",   "dmg4.jpg",   "dmg5.jpg",
    "dmg6.jpg",    "cyborg.jpg", "white.jpg", "scan1.jpg", "scan2.jpg",  "c1.jpg",
    "c2.jpg",      "c3.jpg",     "c4.jpg",   "c5.jpg"};

// File of each MeshSlot loaded by LoadMeshBank, in loading order.
constexpr const char* kMeshFiles[MeshPlane4x1] = {
    "3d\\speeder.x", "3d\\tube.x",  "3d\\tube2.x", "3d\\01.x",   "3d\\plane.x",
    "3d\\plane1x1.x", "3d\\psource.x", "3d\\pallo.x", "3d\\cyb.x", "3d\\a04.x",
    "3d\\giga.x",    "3d\\031.x",   "3d\\032.x",   "3d\\a01.x",  "3d\\021.x",
    "3d\\022.x"};

// These two are seen from inside: their computed normals are turned inward.
constexpr MeshSlot kInwardMeshes[] = {MeshTube, MeshPallo};

void NegateNormals(ID3DXMesh* mesh) {
  BYTE* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &data)) || !data) return;
  auto* vertices = reinterpret_cast<D3DMeshVertex*>(data);
  const DWORD count = mesh->GetNumVertices();
  for (DWORD i = 0; i < count; ++i) {
    vertices[i].nx = -vertices[i].nx;
    vertices[i].ny = -vertices[i].ny;
    vertices[i].nz = -vertices[i].nz;
  }
  mesh->UnlockVertexBuffer();
  mesh->TraceSource().flipNormals = true;
}

template <typename T>
void ReleaseSlot(T*& slot) {
  if (slot) {
    slot->Release();
    slot = nullptr;
  }
}

}  // namespace

bool LoadArchiveTexture(IDirect3DDevice8* device, const char* entryName,
                        IDirect3DTexture8** slot) {
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  if (!ReadArchiveEntry(&bytes, &size, entryName, kArchivePath, kArchivePassword)) return false;
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      device, bytes, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, slot);
  std::free(bytes);
  if (FAILED(hr)) return false;
  (*slot)->SetTraceName(entryName);
  return true;
}

bool LoadTextureBank() {
  // Without the loading screen's matrix stack no scene could draw: refuse to go on.
  if (!MatrixStack) return false;
  for (int slot = 0; slot < TextureSlotCount; ++slot) {
    if (!LoadArchiveTexture(Device, kTextureEntries[slot], &TextureBank[slot])) return false;
    Device->SetTexture(0, TextureBank[slot]);
  }
  // The archive is not read again: the reader's window can go now.
  ReleaseArchiveReader();
  return true;
}

bool LoadMeshFile(const char* fileName, ID3DXMesh** slot) {
  if (FAILED(D3DXLoadMeshFromX(fileName, D3DXMESH_MANAGED, Device, nullptr, nullptr, nullptr,
                               slot))) {
    return false;
  }
  D3DXComputeNormals(*slot);
  return true;
}

bool LoadMeshBank() {
  for (int slot = 0; slot < MeshPlane4x1; ++slot) {
    if (!LoadMeshFile(kMeshFiles[slot], &MeshBank[slot])) return false;
  }
  for (MeshSlot slot : kInwardMeshes) NegateNormals(MeshBank[slot]);
  // Four scenes draw the picture card; when the loading screen stopped before loading it,
  // load it here so that the show either has it or stops with the others.
  if (!MeshBank[MeshPlane4x1] && !LoadMeshFile("3d\\plane4x1.x", &MeshBank[MeshPlane4x1])) {
    return false;
  }
  return true;
}

void ReleaseTextureBank() {
  for (IDirect3DTexture8*& slot : TextureBank) ReleaseSlot(slot);
  ReleaseSlot(LoadingTexture);
  ReleaseArchiveReader();
}

void ReleaseMeshBank() {
  for (int slot = 0; slot < MeshPlane4x1; ++slot) ReleaseSlot(MeshBank[slot]);
  ReleaseSlot(MeshBank[MeshPlane4x1]);
}
