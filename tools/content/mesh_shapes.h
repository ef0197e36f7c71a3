// Building blocks of the generated meshes: parametric grids (spheres, lathes, swept tubes)
// and boxes, always wound so that front faces are clockwise seen from outside, which
// makes the face normal (p1 - p0) x (p2 - p0) point away from the shape.
#pragma once

#include <functional>
#include <vector>

#include "tools/content/mesh_model.h"

namespace content {

constexpr float kPi = 3.14159265358979f;

using Surface = std::function<Vec3(float s, float t)>;

struct GridSpec {
  int segmentsS = 16;       // columns along s (a closed direction gets a seam column)
  int segmentsT = 8;        // rows along t
  Vec2 uvScale{1, 1};       // u = s * uvScale.u, v = t * uvScale.v
  Vec2 uvOffset{0, 0};
  std::uint32_t material = 0;
  Surface inside;           // a point behind the surface at (s, t), to orient the faces
  bool invert = false;      // face the other way (towards `inside`), e.g. a hollow's wall
};

// Samples pos over s, t in [0, 1]. A row that collapses to one point (a pole) becomes a
// single shared vertex, so its normal is the sum over the whole cap; quads with a
// collapsed edge become triangles.
void AddGrid(Mesh& mesh, const Surface& pos, const GridSpec& spec);

// A surface of revolution about the y axis; the profile gives (radius, height) at t.
void AddLathe(Mesh& mesh, const std::function<Vec2(float t)>& profile, const GridSpec& spec);

// UV sphere about the origin: s around y (u), t from the top pole down (v).
void AddSphere(Mesh& mesh, Vec3 centre, Vec3 radii, const GridSpec& spec);

// Torus about the y axis: s around the main ring, t around the tube, whose cross-section
// has the radii (radial, along the axis).
void AddTorus(Mesh& mesh, Vec3 centre, float ringRadius, Vec2 tubeRadii, const GridSpec& spec);

// Tube swept along a curve: s along the curve, t around it. The cross-section is an
// ellipse with radii (along n, along b) where n = tangent x helper(s), b = tangent x n;
// helper must never be parallel to the tangent.
void AddSweep(Mesh& mesh, const std::function<Vec3(float s)>& curve,
              const std::function<Vec3(float s)>& helper,
              const std::function<Vec2(float s)>& radii, const GridSpec& spec);

// Axis-aligned box with hard edges (four vertices per side); each side maps the texture
// rectangle from uvOffset to uvOffset + uvScale.
void AddBox(Mesh& mesh, Vec3 centre, Vec3 half, std::uint32_t material, Vec2 uvScale = {1, 1},
            Vec2 uvOffset = {0, 0});

}  // namespace content
