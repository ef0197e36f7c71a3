// The machine of the rotating-source scene: twenty parts, one subset each, in model units
// within +-250 (the scene draws it at a tenth). Subsets 0, 1 and 17 are built about the
// origin because the scene moves them out to (70, 0, 2), (90, 0, 2) and (-270, 40, 0).
// No vertex lies on the origin, where the scene's point light sits.
// The texture is an atlas: metal plating in the left half, energy bands in the upper right
// quarter and a soft glow in the lower right quarter, each tiling within itself.
#include <cmath>
#include <string>

#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"

namespace content {
namespace {

constexpr Vec2 kMetal{0, 0}, kMetalSize{0.5f, 1};
constexpr Vec2 kBands{0.5f, 0}, kBandsSize{0.5f, 0.5f};
constexpr Vec2 kGlow{0.5f, 0.5f}, kGlowSize{0.5f, 0.5f};

GridSpec Metal(int s, int t) {
  return {.segmentsS = s, .segmentsT = t, .uvScale = kMetalSize, .uvOffset = kMetal};
}

Mesh Satellite() {
  Mesh m{.name = "Satellite"};
  AddSphere(m, {}, {12, 12, 12}, Metal(20, 12));
  Mesh ring;
  AddTorus(ring, {}, 18, {1.5f, 1.5f}, Metal(32, 6));
  ring.Transform(Matrix::RotationX(kPi / 2));
  m.Append(ring);
  return m;
}

Mesh Probe() {
  // Low-poly on purpose: six segments around, four down, a faceted crystal.
  Mesh m{.name = "Probe"};
  AddSphere(m, {}, {6, 9, 6}, Metal(6, 4));
  return m;
}

// Ring k of the gyroscope (k = 0..9) with four nodes on it, in the XZ plane; its frame
// stands it across the z axis and tilts it.
Mesh GyroRing(int k) {
  Mesh m{.name = "Gyro" + std::to_string(k)};
  const float radius = 40.0f + 13.0f * static_cast<float>(k);
  AddTorus(m, {}, radius, {2.5f, 4}, Metal(64, 8));
  for (int n = 0; n < 4; ++n) {
    const float a = kPi / 2 * static_cast<float>(n) + 0.3f * static_cast<float>(k);
    AddBox(m, {radius * std::cos(a), 0, radius * std::sin(a)}, {4, 6, 4}, 0, {0.25f, 0.25f},
           kMetal);
  }
  return m;
}

Matrix GyroTilt(int k) {
  const float kf = static_cast<float>(k);
  const float tilt = (k % 2 == 0 ? 1.0f : -1.0f) * (0.15f + 0.06f * kf);
  return Matrix::RotationX(kPi / 2 + tilt) * Matrix::RotationZ(0.7f * kf);
}

Mesh Plate(const char* name, Vec3 centre) {
  Mesh m{.name = name};
  AddBox(m, centre, {6, 6, 2}, 0, kMetalSize, kMetal);
  return m;
}

Mesh Core() {
  // A ribbed sphere of radius 20 to 24 with a collar, all away from the origin.
  Mesh m{.name = "Core"};
  GridSpec spec = Metal(40, 24);
  spec.inside = [](float, float) { return Vec3{}; };
  AddGrid(
      m,
      [](float s, float t) {
        const float phi = 2 * kPi * s, theta = kPi * t;
        const float ring = (t <= 0 || t >= 1) ? 0.0f : std::sin(theta);
        const float height = t <= 0 ? 1.0f : (t >= 1 ? -1.0f : std::cos(theta));
        const float r = 22 + 2 * std::cos(10 * phi) * ring;
        return Vec3{r * ring * std::cos(phi), r * ring * std::sin(phi), r * height};
      },
      spec);
  Mesh collar;
  AddTorus(collar, {}, 26, {3, 5}, Metal(40, 8));
  collar.Transform(Matrix::RotationX(kPi / 2));
  m.Append(collar);
  return m;
}

Mesh Halo() {
  Mesh m{.name = "Halo"};
  AddSphere(m, {}, {34, 34, 34},
            {.segmentsS = 32, .segmentsT = 16, .uvScale = kGlowSize, .uvOffset = kGlow});
  return m;
}

Mesh Outpost() {
  // A block with three antennae, built about the origin.
  Mesh m{.name = "Outpost"};
  AddBox(m, {0, 0, 0.5f}, {16, 12, 12}, 0, kMetalSize, kMetal);
  AddBox(m, {0, 20, 0}, {1.5f, 10, 1.5f}, 0, {0.1f, 1}, kMetal);
  AddBox(m, {-10, 16, 0}, {1, 6, 1}, 0, {0.1f, 1}, kMetal);
  AddBox(m, {22, 0, 0}, {8, 1, 1}, 0, {0.1f, 1}, kMetal);
  return m;
}

Mesh Disc() {
  // A flat ring of energy across the z axis, radius 60 to 200.
  Mesh m{.name = "Disc"};
  GridSpec spec{.segmentsS = 64, .segmentsT = 4, .uvScale = kBandsSize, .uvOffset = kBands};
  spec.inside = [](float, float) { return Vec3{0, 0, 1}; };
  AddGrid(
      m,
      [](float s, float t) {
        const float phi = 2 * kPi * s, r = 200 - 140 * t;
        return Vec3{r * std::cos(phi), r * std::sin(phi), 0};
      },
      spec);
  return m;
}

Mesh Beams() {
  // Two crossed strips along the z axis, 440 long, leaving the origin free.
  Mesh m{.name = "Beams"};
  GridSpec spec{.segmentsS = 1, .segmentsT = 8, .uvScale = kGlowSize, .uvOffset = kGlow};
  spec.inside = [](float, float) { return Vec3{0, -1, 0.5f}; };
  AddGrid(m, [](float s, float t) { return Vec3{-8 + 16 * s, 0, 220 - 440 * t}; }, spec);
  spec.inside = [](float, float) { return Vec3{-1, 0, 0.5f}; };
  AddGrid(m, [](float s, float t) { return Vec3{0, -8 + 16 * s, 220 - 440 * t}; }, spec);
  return m;
}

}  // namespace

MeshFile MakePsource() {
  MeshFile file{"psource.x", {}};
  auto add = [&file](const char* frame, Mesh mesh, Matrix transform = {}) {
    file.frames.push_back(SingleMeshFrame(frame, std::move(mesh), transform));
  };
  add("SatelliteFrame", Satellite());                                  // 0
  add("ProbeFrame", Probe());                                          // 1
  for (int k = 0; k < 10; ++k) {                                        // 2..11
    add(("GyroFrame" + std::to_string(k)).c_str(), GyroRing(k), GyroTilt(k));
  }
  add("SparePlateA", Plate("PlateA", {0, 0, -40}));                    // 12, not drawn
  add("CoreFrame", Core());                                            // 13
  add("HaloFrame", Halo());                                            // 14
  add("SparePlateB", Plate("PlateB", {0, 40, -40}));                   // 15, not drawn
  add("SparePlateC", Plate("PlateC", {0, -40, -40}));                  // 16, not drawn
  add("OutpostFrame", Outpost(), Matrix::RotationZ(0.2f));             // 17
  add("DiscFrame", Disc());                                            // 18
  add("BeamFrame", Beams());                                           // 19
  return file;
}

}  // namespace content
