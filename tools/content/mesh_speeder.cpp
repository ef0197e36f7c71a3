// The speeder craft. Nose along +x, +y is the side turned away from the tunnel's axis.
// Its texture is an atlas: hull plating in the top half (v 0..0.5), the engine glow in the
// lower left quarter and the pod's metal in the lower right quarter.
#include <algorithm>
#include <cmath>

#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"

namespace content {
namespace {

constexpr Vec2 kHullUv{0, 0}, kGlowUv{0, 0.5f}, kPodUv{0.5f, 0.5f};

// Lathes are built about y; this stands them along x (nose first).
const Matrix kAlongX = Matrix::RotationZ(-kPi / 2);

Mesh Glow() {
  // Two crossed planes trailing the hull (x -4.5 to -9), drawn additively from both sides.
  Mesh glow{.name = "Glow"};
  GridSpec spec{.segmentsS = 1, .segmentsT = 1, .uvScale = {0.5f, 0.5f}, .uvOffset = kGlowUv};
  spec.inside = [](float, float) { return Vec3{-6, -1, -1}; };
  AddGrid(glow, [](float s, float t) { return Vec3{-4.5f - 4.5f * s, 0, 1.4f - 2.8f * t}; },
          spec);
  AddGrid(glow, [](float s, float t) { return Vec3{-4.5f - 4.5f * s, 1.4f - 2.8f * t, 0}; },
          spec);
  return glow;
}

Mesh Hull() {
  // Fuselage 10 long, wing 9 wide with fins at the tips, and an intake under the belly.
  Mesh hull{.name = "Hull"};
  Mesh body;
  AddLathe(
      body,
      [](float t) {
        return Vec2{1.3f * std::pow(std::max(0.0f, std::sin(kPi * t)), 0.6f) * (1 - 0.25f * t), 5 - 10 * t};
      },
      {.segmentsS = 24, .segmentsT = 20, .uvScale = {1, 0.5f}, .uvOffset = kHullUv});
  body.Transform(kAlongX);
  hull.Append(body);
  AddBox(hull, {-1.2f, -0.1f, 0}, {1.6f, 0.12f, 4.5f}, 0, {1, 0.25f}, kHullUv);
  for (float side : {-1.0f, 1.0f}) {
    AddBox(hull, {-2.0f, 0.5f, 4.45f * side}, {1.0f, 0.7f, 0.08f}, 0, {0.5f, 0.25f},
           {0.25f, 0.25f});
  }
  AddBox(hull, {0.5f, -1.05f, 0}, {1.8f, 0.35f, 0.5f}, 0, {0.5f, 0.25f}, {0.5f, 0});
  return hull;
}

Mesh Pod() {
  // A ring of radius 1.1 about the flight axis around a small core; the show draws it
  // 8.5 units behind the craft, so it is built about the origin.
  Mesh pod{.name = "Pod"};
  Mesh ring;
  AddTorus(ring, {}, 1.1f, {0.25f, 0.4f},
           {.segmentsS = 24, .segmentsT = 8, .uvScale = {0.5f, 0.5f}, .uvOffset = kPodUv});
  AddSphere(ring, {}, {0.9f, 0.55f, 0.55f},
            {.segmentsS = 16, .segmentsT = 10, .uvScale = {0.5f, 0.5f}, .uvOffset = kPodUv});
  ring.Transform(kAlongX);
  pod.Append(ring);
  return pod;
}

}  // namespace

MeshFile MakeSpeeder() {
  // One mesh per subset, merged in this order: 0 glow, 1 hull, 2 pod.
  return {"speeder.x",
          {SingleMeshFrame("GlowFrame", Glow()), SingleMeshFrame("HullFrame", Hull()),
           SingleMeshFrame("PodFrame", Pod())}};
}

}  // namespace content
