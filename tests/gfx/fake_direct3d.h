// Stand-ins for the Direct3D layer: an adapter whose modes and answers a test sets, and a
// device that writes every call the runtime makes into a shared call log.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// Every call of interest, in order ("Clear FF000000", "Present letterbox", ...).
extern std::vector<std::string> CallLog;

struct FakeAdapter {
  std::vector<D3DDISPLAYMODE> modes;
  std::vector<D3DFORMAT> workingFormats;       // CheckDeviceType succeeds for these
  std::vector<D3DFORMAT> depthFormats;         // CheckDeviceFormat/Match succeed for these
  D3DDISPLAYMODE desktop{1920, 1080, 60, D3DFMT_X8R8G8B8};
  HRESULT createResult = D3D_OK;
  bool createFails = false;                    // Direct3DCreate8 gives nothing
  // What the last CreateDevice got.
  D3DDEVTYPE createdType{};
  DWORD createdBehaviour = 0;
  D3DPRESENT_PARAMETERS createdParams{};
};

extern FakeAdapter Adapter;

// An adapter offering 640x480 in X8R8G8B8 and R5G6B5 with D16 depth, and a fresh log.
void ResetFakeDirect3D();

IDirect3D8* NewFakeDirect3D();
IDirect3DDevice8* NewFakeDevice();
