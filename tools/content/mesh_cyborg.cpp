// The cyborg: a figure 200 units tall standing along +z, facing -y, hung below its origin
// (top of the head at +20, soles at -180, torso from -20 to -90 with a radius under 25).
// One mesh per subset in subset order; the scene textures them by number:
//   0 back cables (scrolling, added)  1 head  2 torso  3 shoulder guards  4 upper arms
//   5 forearms  6 hands  7 pelvis  8 visor (scrolling, unlit)  9 chest core (unlit)
//   10 elbow and knee joints  11 thighs  12 back fins (added)  13 spine (hidden)
//   14 shins  15 feet
// Skin parts use the left half of their texture (plating); the fins its right half (glow).
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"

namespace content {
namespace {

constexpr Vec2 kPlateUv{0, 0}, kPlateSize{0.5f, 1};
constexpr Vec2 kGlowUv{0.5f, 0}, kGlowSize{0.5f, 1};

GridSpec Plated(int s, int t) {
  return {.segmentsS = s, .segmentsT = t, .uvScale = kPlateSize, .uvOffset = kPlateUv};
}

// An ellipsoid with radii along x, y (depth) and z (height).
void Ellipsoid(Mesh& mesh, Vec3 centre, Vec3 radii, const GridSpec& spec) {
  Mesh part;
  AddSphere(part, {}, {radii.x, radii.z, radii.y}, spec);
  part.Transform(Matrix::RotationX(kPi / 2) * Matrix::Translation(centre.x, centre.y, centre.z));
  mesh.Append(part);
}

// A capsule-like limb from a to b of the given radius, closed at both ends.
void Limb(Mesh& mesh, Vec3 a, Vec3 b, float radius, const GridSpec& spec) {
  const Vec3 axis = a - b;
  const float half = Length(axis) / 2;
  const Vec3 d = Normalized(axis);
  const Vec3 e1 = Normalized(Cross(d, std::fabs(d.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}));
  const Vec3 e2 = Cross(e1, d);
  const Vec3 mid = (a + b) * 0.5f;
  Matrix place;  // rows: images of x, y (the lathe's axis) and z, then the translation
  place.m = {e1.x, e1.y, e1.z, 0, d.x, d.y, d.z, 0, e2.x, e2.y, e2.z, 0, mid.x, mid.y, mid.z, 1};
  Mesh part;
  AddLathe(
      part,
      [half, radius](float t) {
        return Vec2{radius * std::pow(std::max(0.0f, std::sin(kPi * t)), 0.35f), half * std::cos(kPi * t)};
      },
      spec);
  part.Transform(place);
  mesh.Append(part);
}

template <typename Build>
Mesh Part(const char* name, Build build) {
  Mesh m{.name = name};
  build(m);
  return m;
}

Mesh Cables() {
  return Part("Cables", [](Mesh& m) {
    GridSpec spec{.segmentsS = 32, .segmentsT = 6, .uvScale = {1, 2}};
    for (float x : {-7.0f, 0.0f, 7.0f}) {
      AddSweep(
          m,
          [x](float s) {
            return Vec3{x * (1 - 0.3f * std::sin(kPi * s)), 13 + 9 * std::sin(kPi * s),
                        -18 - 78 * s};
          },
          [](float) { return Vec3{1, 0, 0}; }, [](float) { return Vec2{1.6f, 1.6f}; }, spec);
    }
  });
}

Mesh Head() {
  return Part("Head", [](Mesh& m) {
    Ellipsoid(m, {0, 0, 0}, {10.5f, 11.5f, 14}, Plated(24, 16));
    Ellipsoid(m, {0, -4, -10}, {7, 7, 5}, Plated(16, 8));  // jaw
  });
}

Mesh Torso() {
  return Part("Torso", [](Mesh& m) {
    Ellipsoid(m, {0, 0, 0}, {24, 15, 30}, Plated(32, 20));
    Limb(m, {0, 0, 48}, {0, 0, 23}, 5.5f, Plated(12, 6));  // neck, up into the head
  });
}

Mesh Shoulders() {
  return Part("Shoulders", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Ellipsoid(m, {27 * side, 0, 0}, {10, 9, 8}, {.segmentsS = 16, .segmentsT = 10,
                                                   .uvScale = {0.5f, 1}});
    }
  });
}

Mesh UpperArms() {
  return Part("UpperArms", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Limb(m, {30 * side, 0, -32}, {35 * side, -3, -74}, 5.5f,
           {.segmentsS = 12, .segmentsT = 10, .uvScale = {0.5f, 1}});
    }
  });
}

Mesh Forearms() {
  return Part("Forearms", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Limb(m, {36 * side, -4, -78}, {38 * side, -13, -118}, 4.6f, Plated(12, 10));
    }
  });
}

Mesh Hands() {
  return Part("Hands", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Ellipsoid(m, {38.5f * side, -15, -127}, {3.2f, 4.2f, 7}, Plated(12, 8));
    }
  });
}

Mesh Pelvis() {
  return Part("Pelvis", [](Mesh& m) {
    Ellipsoid(m, {0, 0, -97}, {20, 13, 10}, {.segmentsS = 24, .segmentsT = 12,
                                             .uvScale = {0.5f, 1}});
  });
}

Mesh Visor() {
  // A band over the eyes on the front (-y) of the head, slightly proud of it.
  return Part("Visor", [](Mesh& m) {
    GridSpec spec{.segmentsS = 16, .segmentsT = 3, .uvScale = {1, 0.25f}};
    spec.inside = [](float, float) { return Vec3{0, 0, 5}; };
    AddGrid(
        m,
        [](float s, float t) {
          const float phi = kPi * (1.2f + 0.6f * s), theta = kPi * (0.38f + 0.14f * t);
          return Vec3{11 * std::sin(theta) * std::cos(phi), 12.2f * std::sin(theta) * std::sin(phi),
                      5 + 14.5f * std::cos(theta)};
        },
        spec);
  });
}

Mesh ChestCore() {
  return Part("ChestCore", [](Mesh& m) {
    Ellipsoid(m, {0, -13.5f, -40}, {7, 3.5f, 7}, {.segmentsS = 20, .segmentsT = 10});
    for (float z : {-62.0f, -72.0f}) AddBox(m, {0, -13, z}, {9, 1.2f, 2.5f}, 0, {1, 0.2f});
  });
}

Mesh Joints() {
  return Part("Joints", [](Mesh& m) {
    const GridSpec spec{.segmentsS = 16, .segmentsT = 10, .uvScale = {0.5f, 1}};
    for (float side : {-1.0f, 1.0f}) {
      Ellipsoid(m, {35.5f * side, -3.5f, -76}, {6, 6, 6}, spec);
      Ellipsoid(m, {11 * side, -2, -140}, {7, 7.5f, 7}, spec);
    }
  });
}

Mesh Thighs() {
  return Part("Thighs", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Limb(m, {11 * side, 0, -98}, {11 * side, -2, -140}, 8.5f, Plated(16, 10));
    }
  });
}

Mesh Fins() {
  // Two swept plates spreading from the shoulder blades, drawn additively from both sides.
  return Part("Fins", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      GridSpec spec{.segmentsS = 4, .segmentsT = 4, .uvScale = kGlowSize, .uvOffset = kGlowUv};
      spec.inside = [](float, float) { return Vec3{0, 0, -45}; };
      AddGrid(
          m,
          [side](float s, float t) {
            const Vec3 root = Vec3{6 * side, 17, -24} * (1 - t) + Vec3{8 * side, 16, -70} * t;
            const Vec3 tip = Vec3{62 * side, 38, 2} * (1 - t) + Vec3{48 * side, 34, -64} * t;
            return root * (1 - s) + tip * s;
          },
          spec);
    }
  });
}

Mesh Spine() {
  return Part("Spine", [](Mesh& m) { AddBox(m, {0, 2, -55}, {3, 3, 30}, 0, kPlateSize); });
}

Mesh Shins() {
  return Part("Shins", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      Limb(m, {11 * side, -2, -141}, {11 * side, 0, -172}, 6.8f, Plated(16, 10));
    }
  });
}

Mesh Feet() {
  return Part("Feet", [](Mesh& m) {
    for (float side : {-1.0f, 1.0f}) {
      AddBox(m, {11 * side, -5, -176}, {5, 9.5f, 4}, 0, {0.5f, 0.5f}, kPlateUv);
    }
  });
}

}  // namespace

MeshFile MakeCyborg() {
  MeshFile file{"cyb.x", {}};
  auto add = [&file](const char* frame, Mesh mesh, Matrix transform = {}) {
    file.frames.push_back(SingleMeshFrame(frame, std::move(mesh), transform));
  };
  add("CableFrame", Cables());                                  // 0
  add("HeadFrame", Head(), Matrix::Translation(0, 0, 5));       // 1
  // The torso's frame carries the shoulders in a nested frame: both are placed by it.
  Frame torso = SingleMeshFrame("TorsoFrame", Torso(), Matrix::Translation(0, 0, -53));
  torso.children.push_back(
      SingleMeshFrame("ShoulderFrame", Shoulders(), Matrix::Translation(0, 0, 27)));
  file.frames.push_back(std::move(torso));                      // 2, 3
  add("UpperArmFrame", UpperArms());                            // 4
  add("ForearmFrame", Forearms());                              // 5
  add("HandFrame", Hands());                                    // 6
  add("PelvisFrame", Pelvis());                                 // 7
  add("VisorFrame", Visor());                                   // 8
  add("ChestFrame", ChestCore());                               // 9
  add("JointFrame", Joints());                                  // 10
  add("ThighFrame", Thighs());                                  // 11
  add("FinFrame", Fins());                                      // 12
  add("SpineFrame", Spine());                                   // 13
  add("ShinFrame", Shins());                                    // 14
  add("FootFrame", Feet());                                     // 15
  return file;
}

}  // namespace content
