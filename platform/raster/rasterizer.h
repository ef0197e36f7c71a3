// The contract both rasterizers fulfil: draw indexed triangles of the mesh layout with a
// state snapshot into a render target. Depends on pipeline_state.h.
// Input of any kind is safe: indices out of range and triangles with non-finite vertices
// are dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/raster/pipeline_state.h"

class Rasterizer {
 public:
  virtual ~Rasterizer() = default;
  virtual void DrawTriangles(const PipelineState& state, const D3DMeshVertex* vertices,
                             std::uint32_t vertexCount, const std::uint32_t* indices,
                             std::uint32_t triangleCount, Framebuffer& target) = 0;
};

// Scalar and plain: the executable definition of what is right.
std::unique_ptr<Rasterizer> MakeReferenceRasterizer();
