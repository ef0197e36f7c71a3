// Everything the rasterizers read when they draw: a snapshot of the device's fixed-function
// state, the sampled texture and the render target (colour and depth).
// Depends on platform/d3d8/d3d8.h for the state types only.
// Limits: stage 0 only; lights 0 to 7; textures are sampled from their top level.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

constexpr int kMaxLights = 8;
constexpr int kRenderStateCount = 256;
constexpr int kStageStateCount = 29;

// A texture as the samplers see it: the top level expanded to 0xAARRGGBB (formats without
// alpha read alpha 0xFF), rows top-down.
struct RasterTexture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> texels;
};

struct PipelineState {
  std::array<DWORD, kRenderStateCount> renderStates{};
  std::array<DWORD, kStageStateCount> stage0{};
  D3DMATRIX world{}, view{}, projection{}, texture0{};
  std::array<D3DLIGHT8, kMaxLights> lights{};
  std::array<bool, kMaxLights> lightEnabled{};
  D3DMATERIAL8 material{};
  D3DVIEWPORT8 viewport{};
  const RasterTexture* texture = nullptr;  // stage 0; null: no texture bound

  DWORD rs(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
  DWORD tss(D3DTEXTURESTAGESTATETYPE s) const { return stage0[s]; }
};

D3DMATRIX IdentityMatrix();

// The device's state at creation: every render state, stage-0 state, transform, light and
// the material at their defaults, with a viewport covering `width` x `height`.
PipelineState DefaultPipelineState(bool autoDepthStencil, int width, int height);

// The render target: colour as 0x00RRGGBB (already quantised to the back-buffer format, so
// blending reads what a 16-bit surface would hold) and depth as values already quantised
// to the depth format's steps.
struct Framebuffer {
  int width = 0;
  int height = 0;
  D3DFORMAT colorFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;  // UNKNOWN: no depth buffer
  std::vector<std::uint32_t> color;
  std::vector<float> depth;
};

Framebuffer MakeFramebuffer(int width, int height, D3DFORMAT colorFormat, D3DFORMAT depthFormat);
