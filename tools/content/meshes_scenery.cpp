// The ball, the tunnel, its ribs, the backdrop and the three flat cards.
#include <cmath>

#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"

namespace content {

MeshFile MakePallo() {
  // 32 x 24 segments; u runs twice around so the texels stay square, v pole to pole.
  Mesh ball{.name = "Ball"};
  AddSphere(ball, {0, 0, 0}, {35, 35, 35},
            {.segmentsS = 32, .segmentsT = 24, .uvScale = {2, 1}});
  return {"pallo.x", {SingleMeshFrame("BallFrame", std::move(ball))}};
}

MeshFile MakeTube() {
  // Built along y and stood on the z axis by its frame. A ring every 25 units keeps the
  // per-vertex lighting of the craft lights and the fog smooth along the walls.
  Mesh tube{.name = "Tunnel"};
  AddLathe(
      tube, [](float t) { return Vec2{45, 1000 - 2000 * t}; },
      {.segmentsS = 32, .segmentsT = 80, .uvScale = {2, 14}});
  return {"tube.x", {SingleMeshFrame("TunnelFrame", std::move(tube),
                                     Matrix::RotationX(kPi / 2))}};
}

MeshFile MakeTube2() {
  // Ribs 3 units deep (radius 40 to 43) and 6 wide, one every 80 units: the gaps between
  // them show the tunnel's wall.
  Mesh ribs{.name = "Ribs"};
  for (int k = 0; k < 25; ++k) {
    const float y = -960.0f + 80.0f * static_cast<float>(k);
    AddTorus(ribs, {0, y, 0}, 41.5f, {1.5f, 3.0f},
             {.segmentsS = 48, .segmentsT = 8, .uvScale = {6, 1}});
  }
  return {"tube2.x", {SingleMeshFrame("RibsFrame", std::move(ribs),
                                      Matrix::RotationX(kPi / 2))}};
}

MeshFile MakeA04() {
  // A slowly undulating globe of radius 125 to 155: from 210 units away it fills the
  // view behind the spheres, and its bumps make the turning visible.
  Mesh globe{.name = "Backdrop"};
  GridSpec spec{.segmentsS = 48, .segmentsT = 32, .uvScale = {4, 2}};
  spec.inside = [](float, float) { return Vec3{}; };
  AddGrid(
      globe,
      [](float s, float t) {
        const float phi = 2 * kPi * s, theta = kPi * t;
        const float ring = (t <= 0 || t >= 1) ? 0.0f : std::sin(theta);
        const float height = t <= 0 ? 1.0f : (t >= 1 ? -1.0f : std::cos(theta));
        const float r = 140 + 15 * std::sin(3 * phi) * ring * std::sin(2 * theta);
        return Vec3{r * ring * std::cos(phi), r * height, r * ring * std::sin(phi)};
      },
      spec);
  return {"a04.x", {SingleMeshFrame("BackdropFrame", std::move(globe))}};
}

namespace {

// A one-quad card; pos maps (s, t) in [0, 1] to the plane with t = 0 at the image's top.
Mesh Card(const char* name, const Surface& pos, Vec3 behind) {
  Mesh card{.name = name};
  GridSpec spec{.segmentsS = 1, .segmentsT = 1};
  spec.inside = [behind](float, float) { return behind; };
  AddGrid(card, pos, spec);
  return card;
}

}  // namespace

MeshFile MakePlane() {
  // Lies in the XZ plane facing +y; the image's top edge is at z = +1.
  Mesh plane = Card(
      "Plane", [](float s, float t) { return Vec3{2 * s - 1, 0, 1 - 2 * t}; }, {0, -1, 0});
  return {"plane.x", {SingleMeshFrame("PlaneFrame", std::move(plane))}};
}

MeshFile MakePlane1x1() {
  // Faces -z, towards an eye at the origin looking down +z.
  Mesh plane = Card(
      "Overlay", [](float s, float t) { return Vec3{s - 0.5f, 0.5f - t, 0}; }, {0, 0, 1});
  return {"plane1x1.x", {SingleMeshFrame("OverlayFrame", std::move(plane))}};
}

// The card is seen from (10, 10, -25) as the loading picture, from (10 + drift, h, -25)
// as a banner (h 1 to 7) and from (drift, h, -10) as a caption (h 0 to 1.2), always at
// 45 degrees. The rectangle x -2.7..4.7, y 0.3..4.0 lies inside all of those views, also
// at the largest drifts, so every use shows the whole picture.
MeshFile MakePlane4x1() {
  Mesh card = Card(
      "Card",
      [](float s, float t) { return Vec3{-2.7f + 7.4f * s, 4.0f - 3.7f * t, 0}; },
      {1, 2, 1});
  return {"plane4x1.x", {SingleMeshFrame("CardFrame", std::move(card))}};
}

}  // namespace content
