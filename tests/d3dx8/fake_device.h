// A stand-in device for the D3DX tests: records mesh draws and makes textures in memory.
// Everything else the D3DX layer never calls fails with D3DERR_INVALIDCALL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// An in-memory texture. CreateTexture fills its fields and texels, and LockRect hands out those
// texels directly.
struct FakeTexture final : IDirect3DTexture8 {
  UINT width = 0, height = 0, levels = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  std::vector<std::uint32_t> texels;
  // Counts of successful LockRect calls and of UnlockRect calls.
  int locks = 0, unlocks = 0;
  // Starts at 1 for the reference the creator receives.
  ULONG refs = 1;

  ULONG AddRef() override { return ++refs; }
  // Deletes itself when the count reaches zero. The private destructor keeps other code from
  // deleting it directly or placing it on the stack.
  ULONG Release() override {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  // Returns the level count given to CreateTexture unchanged, even 0.
  DWORD GetLevelCount() override { return levels; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  // Only a lock of the whole of level 0 is supported; another level or a sub-rectangle fails
  // without being counted. Pitch is width * 4 because each texel is one 32-bit value, so a 3-wide
  // texture has a 12-byte pitch.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    if (level != 0 || rect) return D3DERR_INVALIDCALL;
    ++locks;
    locked->Pitch = static_cast<INT>(width * 4);
    locked->pBits = texels.data();
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT) override {
    ++unlocks;
    return D3D_OK;
  }
  // Trace names are ignored.
  void SetTraceName(const char*) override {}

 private:
  ~FakeTexture() override = default;
};

// Supports only texture creation and mesh drawing. Each draw is appended to draws, so tests can
// check the indices, vertex count, mesh name and subset the D3DX layer passed.
struct FakeDevice final : IDirect3DDevice8 {
  struct Draw {
    std::vector<std::uint32_t> indices;
    UINT vertexCount;
    std::string sourceName;
    DWORD subset;
  };
  std::vector<Draw> draws;
  ULONG refs = 1;
  // A test sets this to make CreateTexture fail with an out-of-video-memory error and hand back no
  // texture.
  bool failCreateTexture = false;

  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // lives on the test's stack
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  // State, scene and presentation calls all fail through Bad(), so any such call by the code under
  // test returns an error.
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return Bad(); }
  HRESULT BeginScene() override { return Bad(); }
  HRESULT EndScene() override { return Bad(); }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return Bad(); }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return Bad(); }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return Bad(); }
  BOOL ShowCursor(BOOL) override { return FALSE; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return Bad(); }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return Bad(); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return Bad(); }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return Bad(); }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return Bad(); }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return Bad(); }
  HRESULT SetTexture(DWORD, IDirect3DTexture8*) override { return Bad(); }
  HRESULT GetTexture(DWORD, IDirect3DTexture8**) override { return Bad(); }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return Bad(); }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return Bad(); }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return Bad(); }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return Bad(); }
  HRESULT LightEnable(DWORD, BOOL) override { return Bad(); }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return Bad(); }

  // The texture is returned with its one reference owned by the caller; the device keeps no
  // pointer to it.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override {
    if (failCreateTexture) return D3DERR_OUTOFVIDEOMEMORY;
    auto* t = new FakeTexture;
    t->width = width;
    t->height = height;
    t->levels = levels;
    t->format = format;
    t->pool = pool;
    // Widening width before the multiply keeps width times height from wrapping in UINT. Every
    // texel starts at one fixed nonzero value instead of zero.
    t->texels.assign(std::size_t{width} * height, 0xDEADBEEFu);
    *texture = t;
    return D3D_OK;
  }

  // Copies three indices per triangle, so the index array must hold at least 3 * triangleCount
  // entries. Only the vertex count is kept, not the vertex data.
  HRESULT DrawMeshTriangles(const D3DMeshVertex*, UINT vertexCount, const std::uint32_t* indices,
                            UINT triangleCount, const D3DTraceMeshSource* source,
                            DWORD subset) override {
    // A null source is recorded with an empty name.
    draws.push_back({std::vector<std::uint32_t>(indices, indices + 3 * triangleCount),
                     vertexCount, source ? source->name : "", subset});
    return D3D_OK;
  }

  ~FakeDevice() override = default;

 private:
  // The one failure result shared by every call this fake does not support.
  static HRESULT Bad() { return D3DERR_INVALIDCALL; }
};
