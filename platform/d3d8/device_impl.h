// The device object behind IDirect3DDevice8 and the texture object behind
// IDirect3DTexture8; shared by the device, the trace recorder and read-back.
// Depends on platform/raster (state snapshot) and render_backend.h (who owns the pixels).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/render_backend.h"
#include "platform/raster/pipeline_state.h"
#include "platform/raster/rasterizer.h"

class TraceRecorder;

class TextureImpl final : public IDirect3DTexture8 {
 public:
  // `backend` (may be empty) hears of every change of the top level.
  TextureImpl(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool, DWORD usage,
              std::weak_ptr<RenderBackend> backend = {});

  ULONG AddRef() override;
  ULONG Release() override;
  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  void SetTraceName(const char* name) override;

  const RasterTexture& sampled() const { return sampled_; }
  const std::string& traceName() const { return traceName_; }
  D3DFORMAT format() const { return format_; }
  // Bumped whenever the top level changes, so a trace knows to write it again.
  unsigned generation() const { return generation_; }
  // The back end's own copy (null when it keeps none).
  BackendTexture* backendTexture() const { return backendTexture_.get(); }
  void SetBackendTexture(std::unique_ptr<BackendTexture> copy) { backendTexture_ = std::move(copy); }

 private:
  struct Level {
    UINT width, height;
    std::vector<std::uint8_t> bytes;
    bool locked = false;
  };
  void RefreshSampled();

  ULONG refs_ = 1;
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD usage_;
  std::vector<Level> levels_;
  RasterTexture sampled_;
  std::string traceName_;
  unsigned generation_ = 0;
  std::weak_ptr<RenderBackend> backend_;
  std::unique_ptr<BackendTexture> backendTexture_;
};

class DeviceImpl final : public IDirect3DDevice8 {
 public:
  // `backend` draws at its target's size, which may be any multiple (even fractional) of
  // the caller's size in `params`.
  DeviceImpl(IDirect3D8* parent, const D3DPRESENT_PARAMETERS& params, D3DDEVTYPE type,
             HWND focusWindow, std::shared_ptr<RenderBackend> backend);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* src, const RECT* dst, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DTexture8** texture) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT DrawMeshTriangles(const D3DMeshVertex* vertices, UINT vertexCount,
                            const std::uint32_t* indices, UINT triangleCount,
                            const D3DTraceMeshSource* source, DWORD subset) override;

  // The state as the caller set it: the viewport at the size the caller sees.
  const PipelineState& state() const { return state_; }
  TextureImpl* boundTexture() const { return texture_; }
  // The render target: its size is the caller's times the render scale.
  const BackendTarget& target() const { return backend_->target(); }
  RenderBackend& backend() const { return *backend_; }
  void SetSkipDrawing(bool skip) { skipDrawing_ = skip; }
  // The back buffer's size as the caller sees it.
  int shownWidth() const { return shownWidth_; }
  int shownHeight() const { return shownHeight_; }
  D3DDEVTYPE deviceType() const { return type_; }
  TraceRecorder* trace() const { return trace_.get(); }
  void SetTrace(std::unique_ptr<TraceRecorder> trace);
  std::unique_ptr<TraceRecorder> TakeTrace();

 private:
  ~DeviceImpl() override;
  // A coordinate in the caller's pixels (0 to its size) in target pixels: exact for whole
  // render scales, rounded down for fractional ones.
  LONG ScaledX(LONG value) const;
  LONG ScaledY(LONG value) const;
  D3DVIEWPORT8 ScaledViewport(const D3DVIEWPORT8& vp) const;

  ULONG refs_ = 1;
  IDirect3D8* parent_;
  D3DDEVTYPE type_;
  int shownWidth_, shownHeight_;
  HWND window_;
  bool windowed_;
  bool inScene_ = false;
  bool skipDrawing_ = false;
  PipelineState state_;
  TextureImpl* texture_ = nullptr;  // holds a reference while bound
  std::array<bool, kMaxLights> lightDefined_{};
  std::shared_ptr<RenderBackend> backend_;
  std::unique_ptr<TraceRecorder> trace_;
};

// Adapter facts shared by the IDirect3D8 object and the device.
D3DDISPLAYMODE DesktopMode();
constexpr int kMaxRenderScale = 16;
// The render scale of a device created now, after D3DSetRenderScale.
int RenderScaleForNewDevice();
// The rasterizer a software device of `type` uses, after D3DForceRasterizer.
std::unique_ptr<Rasterizer> MakeRasterizerFor(D3DDEVTYPE type);
// The back end of a new device of `type` drawing into `target`, after D3DForceRasterizer:
// null with `error` set when the GPU was chosen and none can be had.
std::unique_ptr<RenderBackend> MakeBackendFor(D3DDEVTYPE type, const BackendTarget& target,
                                              std::string& error);
// Present's output, after D3DSetPresentHandler.
void CallPresentHandler(HWND window, const std::uint32_t* pixels, int width, int height,
                        const RECT* src, const RECT* dst, bool fullScreen);
