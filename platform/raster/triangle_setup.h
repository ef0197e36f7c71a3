// Triangle setup shared by both rasterizers: vertex shading, clipping, the viewport
// mapping, culling, snapping to a 1/256-pixel grid, exact integer edge functions with the
// top-left rule, and attribute planes. Depends on vertex_pipeline.h and clipper.h.
// Pixel (i, j) has its centre at the integer point (i, j). Every attribute is evaluated
// at the centre from its plane, value = base + ddx * (i - x0) + ddy * (j - y0), in this
// exact order of float operations, so that both rasterizers compute the same numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/vertex_pipeline.h"

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixelScale = 1 << kSubpixelBits;

struct AttributePlane {
  float base, ddx, ddy;
};

struct ScreenTriangle {
  // Inside test of pixel (i, j) for each edge: a * i + b * j + c >= 0 (the top-left rule is
  // folded into c). Exact in 64-bit integers.
  struct Edge {
    std::int64_t a, b, c;
  } edges[3];
  int minX, maxX, minY, maxY;  // inclusive pixel bounds, inside the viewport
  float x0, y0;                // the planes' reference point (first vertex, snapped)
  AttributePlane rhw;          // 1/w
  AttributePlane z;            // z/w (device depth before the viewport's MinZ/MaxZ)
  // Perspective-correct attributes: planes of value/w.
  AttributePlane diffuse[4], specular[4], tex[2];
};

inline float EvalPlane(const AttributePlane& p, float dx, float dy) {
  return p.base + p.ddx * dx + p.ddy * dy;
}

inline bool EdgeInside(const ScreenTriangle::Edge& e, std::int64_t i, std::int64_t j) {
  return e.a * i + e.b * j + e.c >= 0;
}

// Shades, clips, culls and sets up the indexed triangles of one draw, in order.
// Triangles with an index out of range or a non-finite vertex are dropped.
void SetupTriangles(const PipelineState& state, const D3DMeshVertex* vertices,
                    std::uint32_t vertexCount, const std::uint32_t* indices,
                    std::uint32_t triangleCount, std::vector<ShadedVertex>& shadedScratch,
                    std::vector<ScreenTriangle>& out);

// The two halves of SetupTriangles, for callers that set up parts of a draw on several
// threads: the vertices to shade (a subset often uses a small part of its mesh's
// vertices: then the list of those, valid until the thread's next call; else null, for
// all), then setting up triangles first..first+count-1 from the shaded vertices (indexed
// like the mesh's), appended to `out` in order.
const std::vector<std::uint32_t>* UsedVertices(const std::uint32_t* indices, std::uint32_t triangleCount,
                                               std::uint32_t vertexCount);
void SetupTriangleRange(const PipelineState& state, const std::vector<ShadedVertex>& shaded,
                        std::uint32_t vertexCount, const std::uint32_t* indices,
                        std::uint32_t first, std::uint32_t count, std::vector<ScreenTriangle>& out);

// A vertex mapped to the screen: its snapped position in 1/256 pixels and its attributes
// divided by w.
struct ScreenVertex {
  std::int64_t X, Y;
  float rhw, z;
  float diffuse[4], specular[4], tex[2];
};

// A shaded vertex's screen form, worked out once per draw: a mesh's vertex is shared by
// about six triangles, and most triangles need no clipping.
struct ProjectedVertex {
  ScreenVertex screen;
  bool inside;  // finite, inside the view volume and mapped: usable without clipping
};

// Projects shaded vertices first..last-1 (of `only` when given, else of all) into
// `projected`, indexed like `shaded` and already as large.
void ProjectVertexRange(const PipelineState& state, const ShadedVertex* shaded, ProjectedVertex* projected,
                        const std::vector<std::uint32_t>* only, std::uint32_t first, std::uint32_t last);

// SetupTriangleRange that takes a triangle whose three vertices are all inside straight
// from `projected`, with the same result as clipping and mapping it again.
void SetupProjectedTriangleRange(const PipelineState& state, const std::vector<ShadedVertex>& shaded,
                                 const ProjectedVertex* projected, std::uint32_t vertexCount,
                                 const std::uint32_t* indices, std::uint32_t first, std::uint32_t count,
                                 std::vector<ScreenTriangle>& out);

// The depth a pixel stores, from the plane value z/w: MinZ + z * (MaxZ - MinZ), clamped.
inline float ViewportDepth(const D3DVIEWPORT8& vp, float zndc) {
  float z = vp.MinZ + zndc * (vp.MaxZ - vp.MinZ);
  return z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
}
