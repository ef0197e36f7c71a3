// The seam between the device and whatever owns the pixels. The device (device.cpp) knows
// Direct3D's rules: it validates calls, keeps the state and scales what counts in pixels
// to the render target; a back end only clears, draws, presents and reads back, always in
// target pixels. Two back ends exist: the software one (software_backend.cpp: a
// Framebuffer and a rasterizer) and the GPU one (platform/gl, registered through
// D3DSetGpuBackendFactory because platform/d3d8 does not depend on it).
// Depends on platform/raster/pipeline_state.h for the state snapshot.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/pipeline_state.h"

class TextureImpl;

// What a back end draws into: `width` x `height` target pixels (the caller's size times the
// render scale) in the given formats; depthFormat UNKNOWN: no depth buffer.
struct BackendTarget {
  int width = 0;
  int height = 0;
  D3DFORMAT colorFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};

// A back end's own copy of a texture (the GPU keeps one in video memory); owned by the
// texture, dropped with it.
class BackendTexture {
 public:
  virtual ~BackendTexture() = default;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const BackendTarget& target() const = 0;

  // Fills the rectangles (in target pixels, inside the target, not empty) with `color`
  // (0xAARRGGBB, quantised to the target here) and/or depth `z` (in [0, 1], quantised
  // here), as D3DCLEAR_TARGET / D3DCLEAR_ZBUFFER in `flags` say.
  virtual void Clear(const D3DRECT* rects, int count, DWORD flags, D3DCOLOR color, float z) = 0;

  // Draws indexed triangles with `state`, whose viewport is in target pixels. `texture`
  // is stage 0's texture or null.
  virtual void DrawTriangles(const PipelineState& state, const TextureImpl* texture,
                             const D3DMeshVertex* vertices, std::uint32_t vertexCount,
                             const std::uint32_t* indices, std::uint32_t triangleCount) = 0;

  // Hands the finished picture on (`src` in target pixels, clamped; `dst` in the window's).
  virtual void Present(HWND window, const RECT* src, const RECT* dst, bool fullScreen) = 0;

  // The picture as 0x00RRGGBB, row by row from the top, target().width x target().height.
  virtual void ReadBack(std::vector<std::uint32_t>& pixels) = 0;
  // The same in two steps, so that drawing the next frame overlaps taking this one:
  // StartReadBack after a frame, FinishReadBack for the oldest started one (false when
  // none is pending). At most two are pending; a third start drops the oldest.
  virtual void StartReadBack() = 0;
  virtual bool FinishReadBack(std::vector<std::uint32_t>& pixels) = 0;

  // Called when a texture is made or its top level changes (at creation and unlock): the
  // GPU uploads it here, once, so that drawing never does. May leave `texture` alone.
  virtual void TextureChanged(TextureImpl& texture) { (void)texture; }
};

std::unique_ptr<RenderBackend> MakeSoftwareBackend(const BackendTarget& target,
                                                   D3DDEVTYPE type);

// How devices of the GPU choice get their back end: made by whoever can make a GL
// context (platform/gl for offscreen EGL, the window layer for its own). Returns null with
// `error` set when it cannot.
using GpuBackendFactory =
    std::function<std::unique_ptr<RenderBackend>(const BackendTarget& target, std::string& error)>;
// Registers the factory for devices of the GPU choice (see D3DForceRasterizer); an empty
// function removes it.
void D3DSetGpuBackendFactory(GpuBackendFactory factory);
// Why the last device creation with the GPU choice failed (empty when it did not).
std::string D3DLastBackendError();
