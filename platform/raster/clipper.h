// Clipping of one triangle against the view volume in clip space: 0 <= z <= w and
// -w <= x, y <= w. Depends on vertex_pipeline.h.
// A vertex exactly on a plane is inside (geometry at z = 0 on the near plane is kept).
#pragma once

#include "platform/raster/vertex_pipeline.h"

constexpr int kMaxClippedVertices = 9;  // a triangle cut by six planes

// Writes the clipped convex polygon to `out` and returns its vertex count (0 when nothing
// is left, or when a vertex is not finite).
int ClipTriangle(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c,
                 ShadedVertex out[kMaxClippedVertices]);

// Whether a vertex is finite and inside every plane: a triangle of three such vertices
// comes out of ClipTriangle as it went in.
bool InsideViewVolume(const ShadedVertex& v);
