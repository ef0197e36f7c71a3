// IDirect3DDevice8: state keeping, validation, and the hand-over of clears, draws,
// presents and read-backs to the back end. Depends on device_impl.h, trace_recorder.h and
// render_backend.h. Calls outside a scene draw anyway (the show always brackets them, and
// being lenient costs nothing).
// When the target is larger than the caller's buffer (a render scale, or a GPU drawing at
// the window's size) only what counts in target pixels is scaled (viewport, clear and
// present rectangles) on its way to the back end; the state keeps the caller's.
#include <algorithm>
#include <cmath>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/trace_recorder.h"
#include "platform/raster/pixel_formats.h"

DeviceImpl::DeviceImpl(IDirect3D8* parent, const D3DPRESENT_PARAMETERS& p, D3DDEVTYPE type,
                       HWND focusWindow, std::shared_ptr<RenderBackend> backend)
    : parent_(parent),
      type_(type),
      shownWidth_(static_cast<int>(p.BackBufferWidth)),
      shownHeight_(static_cast<int>(p.BackBufferHeight)),
      window_(p.hDeviceWindow ? p.hDeviceWindow : focusWindow),
      windowed_(p.Windowed != FALSE),
      state_(DefaultPipelineState(p.EnableAutoDepthStencil != FALSE,
                                  static_cast<int>(p.BackBufferWidth),
                                  static_cast<int>(p.BackBufferHeight))),
      backend_(std::move(backend)) {
  parent_->AddRef();
}

DeviceImpl::~DeviceImpl() {
  if (texture_) texture_->Release();
  parent_->Release();
}

LONG DeviceImpl::ScaledX(LONG value) const {
  return static_cast<LONG>(std::int64_t{value} * target().width / shownWidth_);
}

LONG DeviceImpl::ScaledY(LONG value) const {
  return static_cast<LONG>(std::int64_t{value} * target().height / shownHeight_);
}

D3DVIEWPORT8 DeviceImpl::ScaledViewport(const D3DVIEWPORT8& vp) const {
  // Both edges are scaled, so that neighbouring viewports stay neighbours.
  const LONG x0 = ScaledX(static_cast<LONG>(vp.X)), x1 = ScaledX(static_cast<LONG>(vp.X + vp.Width));
  const LONG y0 = ScaledY(static_cast<LONG>(vp.Y)), y1 = ScaledY(static_cast<LONG>(vp.Y + vp.Height));
  return D3DVIEWPORT8{static_cast<DWORD>(x0), static_cast<DWORD>(y0), static_cast<DWORD>(x1 - x0),
                      static_cast<DWORD>(y1 - y0), vp.MinZ, vp.MaxZ};
}

ULONG DeviceImpl::AddRef() { return ++refs_; }

ULONG DeviceImpl::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT DeviceImpl::TestCooperativeLevel() { return D3D_OK; }

void DeviceImpl::SetTrace(std::unique_ptr<TraceRecorder> trace) { trace_ = std::move(trace); }
std::unique_ptr<TraceRecorder> DeviceImpl::TakeTrace() { return std::move(trace_); }

HRESULT DeviceImpl::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                          float z, DWORD stencil) {
  if (trace_) trace_->Clear(flags, color, z, stencil);
  const D3DFORMAT df = target().depthFormat;
  if ((flags & D3DCLEAR_ZBUFFER) && df == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  // Formats with stencil bits accept a stencil clear; the stencil test is never used, so
  // no stencil values are kept.
  const bool hasStencil = df == D3DFMT_D24S8 || df == D3DFMT_D15S1 || df == D3DFMT_D24X4S4;
  if ((flags & D3DCLEAR_STENCIL) && !hasStencil) return D3DERR_INVALIDCALL;
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  if (count == 0 && rects) return D3D_OK;  // an empty list clears nothing
  if (skipDrawing_) return D3D_OK;
  flags &= D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (flags == 0) return D3D_OK;

  // Rectangles arrive in the caller's pixels and are cleared at the render scale.
  const D3DVIEWPORT8 vp = ScaledViewport(state_.viewport);
  const D3DRECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                      static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)};
  const DWORD n = rects ? count : 1;
  std::vector<D3DRECT> inside;
  inside.reserve(n);
  for (DWORD i = 0; i < n; ++i) {
    if (rects && (rects[i].x1 > rects[i].x2 || rects[i].y1 > rects[i].y2))
      continue;  // inverted rectangles are skipped
    // Clamped to the caller's buffer before scaling, so no coordinate can overflow.
    auto sx = [&](LONG value) { return ScaledX(std::clamp<LONG>(value, 0, shownWidth_)); };
    auto sy = [&](LONG value) { return ScaledY(std::clamp<LONG>(value, 0, shownHeight_)); };
    const D3DRECT r = rects ? D3DRECT{sx(rects[i].x1), sy(rects[i].y1), sx(rects[i].x2), sy(rects[i].y2)}
                            : whole;
    const LONG x1 = std::max(r.x1, whole.x1), x2 = std::min(r.x2, whole.x2);
    const LONG y1 = std::max(r.y1, whole.y1), y2 = std::min(r.y2, whole.y2);
    if (x1 >= x2 || y1 >= y2) continue;  // wholly outside the viewport
    inside.push_back(D3DRECT{x1, y1, x2, y2});
  }
  if (!inside.empty())
    backend_->Clear(inside.data(), static_cast<int>(inside.size()), flags, color,
                    std::isnan(z) ? 0.0f : std::clamp(z, 0.0f, 1.0f));
  return D3D_OK;
}

HRESULT DeviceImpl::BeginScene() {
  if (trace_) trace_->Plain("BeginScene");
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT DeviceImpl::EndScene() {
  if (trace_) trace_->Plain("EndScene");
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT DeviceImpl::Present(const RECT* src, const RECT* dst, HWND override, const void*) {
  if (trace_) trace_->Present(src);
  // The source rectangle is in back-buffer pixels and grows with the render scale; the
  // destination is in the window's pixels, which the render scale does not touch.
  // Clamping to the buffer first keeps what the window layer clips the same and the
  // products in range.
  auto sx = [&](LONG value) { return ScaledX(std::clamp<LONG>(value, 0, shownWidth_)); };
  auto sy = [&](LONG value) { return ScaledY(std::clamp<LONG>(value, 0, shownHeight_)); };
  RECT scaledSrc{};
  if (src) scaledSrc = RECT{sx(src->left), sy(src->top), sx(src->right), sy(src->bottom)};
  backend_->Present(override ? override : window_, src ? &scaledSrc : nullptr, dst, !windowed_);
  return D3D_OK;
}

HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT8* vp) {
  if (!vp) return D3DERR_INVALIDCALL;
  if (trace_) trace_->Viewport(*vp);
  const DWORD width = static_cast<DWORD>(shownWidth()), height = static_cast<DWORD>(shownHeight());
  if (vp->Width == 0 || vp->Height == 0 || vp->X > width || vp->Y > height ||
      vp->Width > width - vp->X || vp->Height > height - vp->Y || !(vp->MinZ >= 0.0f) ||
      !(vp->MaxZ <= 1.0f) || !(vp->MinZ <= vp->MaxZ))
    return D3DERR_INVALIDCALL;
  state_.viewport = *vp;
  return D3D_OK;
}

HRESULT DeviceImpl::GetViewport(D3DVIEWPORT8* vp) {
  if (!vp) return D3DERR_INVALIDCALL;
  *vp = state_.viewport;
  return D3D_OK;
}

BOOL DeviceImpl::ShowCursor(BOOL) { return FALSE; }  // the window layer owns the pointer

namespace {
D3DMATRIX* TransformSlot(PipelineState& s, D3DTRANSFORMSTATETYPE t) {
  switch (t) {
    case D3DTS_WORLD: return &s.world;
    case D3DTS_VIEW: return &s.view;
    case D3DTS_PROJECTION: return &s.projection;
    case D3DTS_TEXTURE0: return &s.texture0;
    default: return nullptr;
  }
}
}  // namespace

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) {
  D3DMATRIX* slot = TransformSlot(state_, t);
  if (!slot || !m) return D3DERR_INVALIDCALL;
  if (trace_) trace_->Transform(t, *m);
  *slot = *m;
  return D3D_OK;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) {
  D3DMATRIX* slot = TransformSlot(state_, t);
  if (!slot || !m) return D3DERR_INVALIDCALL;
  *m = *slot;
  return D3D_OK;
}

HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE s, DWORD value) {
  if (s >= kRenderStateCount) return D3DERR_INVALIDCALL;
  if (trace_) trace_->RenderState(s, value);
  state_.renderStates[s] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE s, DWORD* value) {
  if (s >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[s];
  return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD value) {
  // Stages above 0 start disabled and stay so: only stage 0 is kept.
  if (stage != 0 || t >= kStageStateCount) return D3DERR_INVALIDCALL;
  if (trace_) trace_->StageState(t, value);
  state_.stage0[t] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD* value) {
  if (stage != 0 || t >= kStageStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_.stage0[t];
  return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(DWORD stage, IDirect3DTexture8* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  auto* t = static_cast<TextureImpl*>(texture);
  if (trace_) trace_->Texture(t);
  if (t) t->AddRef();
  if (texture_) texture_->Release();
  texture_ = t;
  return D3D_OK;
}

HRESULT DeviceImpl::GetTexture(DWORD stage, IDirect3DTexture8** texture) {
  if (stage != 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = texture_;
  if (texture_) texture_->AddRef();
  return D3D_OK;
}

HRESULT DeviceImpl::SetMaterial(const D3DMATERIAL8* m) {
  if (!m) return D3DERR_INVALIDCALL;
  if (trace_) trace_->Material(*m);
  state_.material = *m;
  return D3D_OK;
}

HRESULT DeviceImpl::GetMaterial(D3DMATERIAL8* m) {
  if (!m) return D3DERR_INVALIDCALL;
  *m = state_.material;
  return D3D_OK;
}

HRESULT DeviceImpl::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (index >= kMaxLights || !light) return D3DERR_INVALIDCALL;
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT &&
      light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  if (trace_) trace_->Light(index, *light);
  state_.lights[index] = *light;
  lightDefined_[index] = true;
  return D3D_OK;
}

HRESULT DeviceImpl::GetLight(DWORD index, D3DLIGHT8* light) {
  if (index >= kMaxLights || !light || !lightDefined_[index]) return D3DERR_INVALIDCALL;
  *light = state_.lights[index];
  return D3D_OK;
}

HRESULT DeviceImpl::LightEnable(DWORD index, BOOL enable) {
  if (index >= kMaxLights) return D3DERR_INVALIDCALL;
  if (!lightDefined_[index]) {
    // Enabling a light never set creates the default white directional light along +z.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    if (trace_) trace_->Light(index, light);
    state_.lights[index] = light;
    lightDefined_[index] = true;
  }
  if (trace_) trace_->LightEnable(index, enable != FALSE);
  state_.lightEnabled[index] = enable != FALSE;
  return D3D_OK;
}

HRESULT DeviceImpl::GetLightEnable(DWORD index, BOOL* enable) {
  if (index >= kMaxLights || !enable || !lightDefined_[index]) return D3DERR_INVALIDCALL;
  *enable = state_.lightEnabled[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT DeviceImpl::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > 4096 || height > 4096 || !IsTextureFormat(format) ||
      (usage & D3DUSAGE_DEPTHSTENCIL))
    return D3DERR_INVALIDCALL;
  *texture = new TextureImpl(width, height, levels, format, pool, usage, backend_);
  return D3D_OK;
}

HRESULT DeviceImpl::DrawMeshTriangles(const D3DMeshVertex* vertices, UINT vertexCount,
                                      const std::uint32_t* indices, UINT triangleCount,
                                      const D3DTraceMeshSource* source, DWORD subset) {
  if (trace_) trace_->Draw(source, subset);
  if (triangleCount == 0) return D3D_OK;
  if (!vertices || !indices) return D3DERR_INVALIDCALL;
  if (skipDrawing_) return D3D_OK;
  // The back end sees the viewport at the render scale for this draw only; the state
  // keeps it as the caller set it.
  const D3DVIEWPORT8 shown = state_.viewport;
  state_.viewport = ScaledViewport(shown);
  backend_->DrawTriangles(state_, texture_, vertices, vertexCount, indices, triangleCount);
  state_.viewport = shown;
  return D3D_OK;
}

void D3DSkipDrawing(IDirect3DDevice8* device, bool skip) {
  if (device) static_cast<DeviceImpl*>(device)->SetSkipDrawing(skip);
}

bool D3DReadBackBuffer(IDirect3DDevice8* device, std::vector<std::uint32_t>& pixels) {
  if (!device) return false;
  static_cast<DeviceImpl*>(device)->backend().ReadBack(pixels);
  return true;
}

bool D3DStartReadBack(IDirect3DDevice8* device) {
  if (!device) return false;
  static_cast<DeviceImpl*>(device)->backend().StartReadBack();
  return true;
}

bool D3DFinishReadBack(IDirect3DDevice8* device, std::vector<std::uint32_t>& pixels) {
  if (!device) return false;
  return static_cast<DeviceImpl*>(device)->backend().FinishReadBack(pixels);
}
