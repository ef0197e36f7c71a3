/*
 * Implements the fake Direct3D layer: one global FakeAdapter that tests fill in, a Direct3D object
 * whose queries answer from it, and a device that writes clears, scenes, presents and releases
 * into CallLog. Direct3DCreate8 is the entry point the code under test calls; it gives null when
 * createFails is set or the SDK version differs, and otherwise a new FakeDirect3D. CreateDevice
 * stores its arguments in Adapter before honouring createResult, so tests can inspect them even
 * when creation fails. Adapter and CallLog outlive each test, so ResetFakeDirect3D must run before
 * each one.
 */
#include "tests/gfx/fake_direct3d.h"

#include <algorithm>
#include <cstdio>

std::vector<std::string> CallLog;
FakeAdapter Adapter;

namespace {

bool Has(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
  return std::find(list.begin(), list.end(), format) != list.end();
}

// Eight upper-case hex digits with leading zeros, so opaque black logs as FF000000; 16 bytes hold
// the digits and the terminator.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", value);
  return text;
}

// Gives left,top,right,bottom, or "null" for no rectangle, so Present's log line shows which of
// its rectangles were passed.
std::string RectName(const RECT* r) {
  if (!r) return "null";
  char text[64];
  std::snprintf(text, sizeof(text), "%d,%d,%d,%d", r->left, r->top, r->right, r->bottom);
  return text;
}

struct FakeDevice final : IDirect3DDevice8 {
  // No reference count is kept: AddRef reports 2 and Release deletes at once, so the object is
  // gone after its first Release.
  ULONG AddRef() override { return 2; }
  ULONG Release() override {
    CallLog.push_back("Device Release");
    delete this;
    return 0;
  }
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR color, float, DWORD) override {
    CallLog.push_back("Clear " + Hex(color));
    return D3D_OK;
  }
  HRESULT BeginScene() override {
    CallLog.push_back("BeginScene");
    return D3D_OK;
  }
  HRESULT EndScene() override {
    CallLog.push_back("EndScene");
    return D3D_OK;
  }
  HRESULT Present(const RECT* src, const RECT* dst, HWND, const void*) override {
    CallLog.push_back("Present " + RectName(src) + " " + RectName(dst));
    return D3D_OK;
  }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return D3D_OK; }
  BOOL ShowCursor(BOOL) override { return FALSE; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT SetTexture(DWORD, IDirect3DTexture8*) override { return D3D_OK; }
  // Writes null so a caller reading the bound texture gets a defined value.
  HRESULT GetTexture(DWORD, IDirect3DTexture8** texture) override {
    *texture = nullptr;
    return D3D_OK;
  }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return D3D_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return D3D_OK; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                        IDirect3DTexture8**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT DrawMeshTriangles(const D3DMeshVertex*, UINT, const std::uint32_t*, UINT,
                            const D3DTraceMeshSource*, DWORD) override {
    return D3D_OK;
  }
};

struct FakeDirect3D final : IDirect3D8 {
  ULONG AddRef() override { return 2; }
  // As with the device, Release deletes at once and logs, which lets tests count releases in
  // CallLog.
  ULONG Release() override {
    CallLog.push_back("Direct3D Release");
    delete this;
    return 0;
  }
  UINT GetAdapterCount() override { return 1; }
  // Adapter.desktop is the current display mode, the format windowed set-up takes.
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
    *mode = Adapter.desktop;
    return D3D_OK;
  }
  UINT GetAdapterModeCount(UINT) override { return static_cast<UINT>(Adapter.modes.size()); }
  // The count and the listings come from the same vector, so any index at or past its size fails.
  HRESULT EnumAdapterModes(UINT, UINT mode, D3DDISPLAYMODE* out) override {
    if (mode >= Adapter.modes.size()) return D3DERR_INVALIDCALL;
    *out = Adapter.modes[mode];
    return D3D_OK;
  }
  // A pair works only when display and back-buffer formats are equal and listed in workingFormats;
  // device type and the windowed flag are ignored.
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT back, BOOL) override {
    return display == back && Has(Adapter.workingFormats, display) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                            D3DFORMAT check) override {
    // Only depth-stencil usage can succeed, and only for formats in depthFormats.
    return usage == D3DUSAGE_DEPTHSTENCIL && Has(Adapter.depthFormats, check) ? D3D_OK
                                                                              : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                 D3DFORMAT depth) override {
    // Any listed depth format matches any render target format.
    return Has(Adapter.depthFormats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    // Recorded before the result is checked, so failing creations still leave type, behaviour and
    // parameters for the test.
    Adapter.createdType = type;
    Adapter.createdBehaviour = behaviour;
    Adapter.createdParams = *params;
    CallLog.push_back("CreateDevice");
    // A failing createResult leaves the out pointer null; any success code is returned as given
    // together with a new device.
    if (FAILED(Adapter.createResult)) {
      *device = nullptr;
      return Adapter.createResult;
    }
    *device = NewFakeDevice();
    return Adapter.createResult;
  }
};

}  // namespace

// Replacing the whole adapter returns createResult and createFails to their defaults; two working
// 640x480 formats and D16 then let InitDevice succeed without further set-up.
void ResetFakeDirect3D() {
  Adapter = FakeAdapter{};
  Adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}};
  Adapter.workingFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  Adapter.depthFormats = {D3DFMT_D16};
  CallLog.clear();
}

IDirect3D8* NewFakeDirect3D() { return new FakeDirect3D; }
IDirect3DDevice8* NewFakeDevice() { return new FakeDevice; }

// The Direct3D layer's entry points, as the runtime calls them.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // Either a version other than D3D_SDK_VERSION or a set createFails gives null.
  if (sdkVersion != D3D_SDK_VERSION || Adapter.createFails) return nullptr;
  return NewFakeDirect3D();
}
// The remaining entry points do nothing in the fake.
void D3DSetDesktopMode(UINT, UINT, D3DFORMAT) {}
void D3DSetPresentHandler(D3DPresentHandler, void*) {}
void D3DTraceFrame(IDirect3DDevice8*, std::uint32_t) {}
void D3DPrepareDrawing(IDirect3DDevice8*) {}
