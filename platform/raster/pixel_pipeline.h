// The per-pixel fixed-function operations, scalar: texture sampling, stage 0, specular
// add, fog, alpha test, depth test and blending. Depends on pipeline_state.h.
// The reference rasterizer is built from these; the fast one must agree with them.
#pragma once

#include <cstdint>

#include "platform/raster/pipeline_state.h"
#include "platform/raster/pixel_formats.h"
#include "platform/raster/triangle_setup.h"

struct Rgba {
  float r, g, b, a;
};

inline Rgba UnpackColor(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
          ((argb >> 24) & 0xFF) / 255.0f};
}

// The stage-0 sample at (u, v) with the stage's filters and addressing; opaque white when
// no texture is bound. Non-finite coordinates read as 0.
Rgba SampleTexture(const RasterTexture* texture, const PipelineState& state, float u, float v);

// Stage 0's colour and alpha operations, clamped to [0, 1].
Rgba CombineStage0(const PipelineState& state, const Rgba& diffuse, const Rgba& specular,
                   const Rgba& texel);

// Table fog factor (1: no fog) at a pixel with device depth `zndc` and clip w `w`.
// `wFog` tells whether the projection is perspective (eye-depth fog) or affine (z fog).
float TableFogFactor(const PipelineState& state, bool wFog, float zndc, float w);
bool ProjectionUsesWFog(const D3DMATRIX& projection);

bool CompareDepth(DWORD func, float incoming, float stored);
bool AlphaTestPasses(const PipelineState& state, float alpha);

// The blended colour (not yet quantised) of `src` over the stored pixel `dst` (0x00RRGGBB).
Rgba BlendPixel(const PipelineState& state, const Rgba& src, std::uint32_t dst);

// What the pixel pipeline needs of the state, worked out once per draw.
struct PixelSetup {
  bool depthOn, depthWrite, fogOn, wFog, specularOn;
  float depthSteps;
  ChannelBits bits;
  DWORD writeMask;
  Rgba fogColor;
};
PixelSetup MakePixelSetup(const PipelineState& state, const Framebuffer& target);

// The whole pixel pipeline for pixel (i, j) of triangle `t`, which covers it: texture
// stage, specular, fog, alpha test, depth test, blend, write.
void ShadePixel(const PipelineState& state, const PixelSetup& setup, const ScreenTriangle& t,
                int i, int j, Framebuffer& target);
