// The texture and mesh banks: every picture and mesh of the show, loaded once at start-up.
#pragma once

struct IDirect3DTexture8;
struct ID3DXMesh;

// TextureBank slots in loading order. The dmg and c runs are also addressed by position.
enum TextureSlot : int {
  TexSpeeder, TexTex3, TexTex2, TexTex4_1, TexTex4_2, TexTex5, Tex13, TexKeu, Tex01, Tex02,
  TexCircle, TexPsource, TexCircleSecond,
  TexDmg, TexDmg2, TexDmg3, TexDmg4, TexDmg5, TexDmg6,
  TexCyborg, TexWhite, TexScan1, TexScan2,
  TexC1, TexC2, TexC3, TexC4, TexC5,
  TextureSlotCount  // 28
};

// MeshBank slots: the 16 loaded by LoadMeshBank in this order, then the loading screen's.
enum MeshSlot : int {
  MeshSpeeder, MeshTube, MeshTube2, Mesh01, MeshPlane, MeshPlane1x1, MeshPsource, MeshPallo,
  MeshCyb, MeshA04, MeshGiga, Mesh031, Mesh032, MeshA01, Mesh021, Mesh022,
  MeshPlane4x1,  // filled by the loading screen
  MeshSlotCount
};

extern IDirect3DTexture8* TextureBank[TextureSlotCount];
extern IDirect3DTexture8* LoadingTexture;  // the slot loading.jpg, filled by the loading screen
extern ID3DXMesh* MeshBank[MeshSlotCount];

// Reads one JPEG entry of the archive "data" into a texture slot.
bool LoadArchiveTexture(struct IDirect3DDevice8* device, const char* entryName,
                        IDirect3DTexture8** slot);
// The 28 textures in slot order, each bound to stage 0 once loaded; false at the first
// failure, and at once when the loading screen could not create the MatrixStack.
bool LoadTextureBank();
// The 16 meshes of 3d/ in slot order, then 3d\plane4x1.x if the loading screen left its
// slot empty; false at the first failure.
bool LoadMeshBank();
// One mesh file into a slot, with normals computed from its faces.
bool LoadMeshFile(const char* fileName, ID3DXMesh** slot);
void ReleaseTextureBank();
void ReleaseMeshBank();
