// Fixed-function vertex processing: world/view/projection, lighting, texture-coordinate
// generation and the texture transform. Depends on pipeline_state.h.
// Limits: mesh vertices carry no colours, so material colours always come from the
// material; vertex fog is not computed (table fog is done per pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/pipeline_state.h"

struct ShadedVertex {
  float clip[4];      // x, y, z, w after the projection
  float diffuse[4];   // r, g, b, a, clamped to [0, 1]
  float specular[4];  // r, g, b, a, clamped to [0, 1]; zero unless SPECULARENABLE
  float tex[2];       // stage-0 texture coordinates after generation and transform
};

D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);
// The matrix normals are multiplied by (as row vectors): the inverse transpose of the
// upper-left 3x3 of `m`. Identity when that block is singular.
D3DMATRIX NormalMatrix(const D3DMATRIX& m);

// Shades `count` vertices into `out` (resized to `count`). With `only`, shades just the
// listed vertices (each < count) and leaves the others unset.
void ShadeVertices(const PipelineState& state, const D3DMeshVertex* vertices,
                   std::uint32_t count, std::vector<ShadedVertex>& out,
                   const std::vector<std::uint32_t>* only = nullptr);

// Shades entries first..last-1 of `only` (or vertices first..last-1 without it) into `out`,
// which has room for every vertex. Threads may shade disjoint ranges at once.
void ShadeVertexRange(const PipelineState& state, const D3DMeshVertex* vertices, ShadedVertex* out,
                      const std::vector<std::uint32_t>* only, std::uint32_t first, std::uint32_t last);
