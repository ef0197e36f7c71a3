// The smaller models: the glowing object, the knot, the spotlit model and its cage, the
// twisted ring and the two halves of the centre piece.
#include <cmath>

#include "tools/content/mesh_shapes.h"
#include "tools/content/show_meshes.h"

namespace content {
namespace {

// A sphere whose radius follows r(phi, theta); poles stay exact points.
void AddBlob(Mesh& mesh, const std::function<float(float phi, float theta)>& r,
             const GridSpec& base) {
  GridSpec spec = base;
  spec.inside = [](float, float) { return Vec3{}; };
  AddGrid(
      mesh,
      [r](float s, float t) {
        const float phi = 2 * kPi * s, theta = kPi * t;
        const float ring = (t <= 0 || t >= 1) ? 0.0f : std::sin(theta);
        const float height = t <= 0 ? 1.0f : (t >= 1 ? -1.0f : std::cos(theta));
        const float radius = r(phi, theta);
        return Vec3{radius * ring * std::cos(phi), radius * height,
                    radius * ring * std::sin(phi)};
      },
      spec);
}

}  // namespace

MeshFile MakeObject01() {
  // Subset 0: a smooth lobed body of radius 1.0 to 1.3. Subset 1: two thin halo rings
  // of radius 1.45, tilted against each other, in their own frames.
  Mesh body{.name = "Body"};
  AddBlob(
      body,
      [](float phi, float theta) {
        return 1.15f + 0.15f * std::sin(5 * phi) * std::sin(theta) * std::cos(2 * theta);
      },
      {.segmentsS = 48, .segmentsT = 32, .uvScale = {2, 1}});

  Mesh halo{.name = "Halo"};
  AddTorus(halo, {}, 1.45f, {0.04f, 0.04f}, {.segmentsS = 64, .segmentsT = 6, .uvScale = {4, 1}});
  Mesh haloB = halo;
  haloB.Transform(Matrix::RotationX(1.1f));
  halo.Transform(Matrix::RotationZ(0.5f));
  halo.Append(haloB);

  return {"01.x",
          {SingleMeshFrame("BodyFrame", std::move(body)),
           SingleMeshFrame("HaloFrame", std::move(halo), Matrix::RotationY(0.3f))}};
}

MeshFile MakeGiga() {
  // A (2, 3) torus knot: core radius 36, swing 14, tube 9, so it reaches 59 units.
  auto curve = [](float s) {
    const float phi = 2 * kPi * s;
    const float r = 36 + 14 * std::cos(3 * phi);
    return Vec3{r * std::cos(2 * phi), 14 * std::sin(3 * phi), r * std::sin(2 * phi)};
  };
  // The radial direction of the core circle is never parallel to the knot's tangent,
  // whose component along the circle is at least 2 x 22 while its radial one is 42 at most.
  auto radial = [](float s) {
    const float phi = 2 * kPi * s;
    return Vec3{std::cos(2 * phi), 0, std::sin(2 * phi)};
  };
  Mesh knot{.name = "Knot"};
  AddSweep(
      knot, curve, radial, [](float) { return Vec2{9, 9}; },
      {.segmentsS = 240, .segmentsT = 16, .uvScale = {12, 1}});
  return {"giga.x", {SingleMeshFrame("KnotFrame", std::move(knot))}};
}

namespace {

// The spotlit model's shape: six soft lobes around y, at most 0.38 from its centre.
float Lobes(float phi, float theta) {
  const float st = std::sin(theta);
  return 0.31f + 0.07f * std::cos(6 * phi) * st * st;
}

}  // namespace

MeshFile MakeModel031() {
  Mesh model{.name = "Model"};
  AddBlob(model, Lobes, {.segmentsS = 60, .segmentsT = 30, .uvScale = {3, 1}});
  return {"031.x", {SingleMeshFrame("ModelFrame", std::move(model))}};
}

MeshFile MakeModel032() {
  // Every other band of a shell 15% larger than the model: light through the gaps.
  Mesh cage{.name = "Cage"};
  const int bands = 7;
  for (int b = 0; b < bands; ++b) {
    const float t0 = (static_cast<float>(2 * b) + 0.5f) / static_cast<float>(2 * bands);
    const float t1 = t0 + 1.0f / static_cast<float>(2 * bands);
    GridSpec spec{.segmentsS = 60, .segmentsT = 3, .uvScale = {3, t1 - t0}, .uvOffset = {0, t0}};
    spec.inside = [](float, float) { return Vec3{}; };
    AddGrid(
        cage,
        [t0, t1](float s, float t) {
          const float phi = 2 * kPi * s, theta = kPi * (t0 + (t1 - t0) * t);
          const float r = 1.15f * Lobes(phi, theta);
          return Vec3{r * std::sin(theta) * std::cos(phi), r * std::cos(theta),
                      r * std::sin(theta) * std::sin(phi)};
        },
        spec);
  }
  return {"032.x", {SingleMeshFrame("CageFrame", std::move(cage))}};
}

MeshFile MakeA01() {
  // A ring of radius 30 whose flat cross-section (12 x 4) turns three times on the way
  // round: a twisted band reaching 42 units from its centre.
  auto curve = [](float s) {
    const float phi = 2 * kPi * s;
    return Vec3{30 * std::cos(phi), 0, 30 * std::sin(phi)};
  };
  auto helper = [](float s) {
    const float phi = 2 * kPi * s, twist = 3 * phi;
    const Vec3 radial{std::cos(phi), 0, std::sin(phi)};
    return radial * std::cos(twist) + Vec3{0, 1, 0} * std::sin(twist);
  };
  Mesh band{.name = "Band"};
  AddSweep(
      band, curve, helper, [](float) { return Vec2{12, 4}; },
      {.segmentsS = 192, .segmentsT = 24, .uvScale = {6, 1}});
  return {"a01.x", {SingleMeshFrame("BandFrame", std::move(band), Matrix::RotationX(0.4f))}};
}

namespace {

// A dome shell of the centre piece between polar angles theta0 and theta1 (radians from
// +y), 1 unit thick, with a flat rim joining its outer and inner walls.
Mesh Dome(const char* name, float theta0, float theta1, float outer, float inner) {
  Mesh dome{.name = name};
  auto wall = [theta0, theta1](float radius) {
    return [=](float s, float t) {
      const float phi = 2 * kPi * s, theta = theta0 + (theta1 - theta0) * t;
      const float ring = theta <= 0 || theta >= kPi ? 0.0f : std::sin(theta);
      const float height = theta <= 0 ? 1.0f : (theta >= kPi ? -1.0f : std::cos(theta));
      // Eight ridges running from pole to rim.
      const float r = radius * (1 + 0.04f * std::cos(8 * phi) * ring);
      return Vec3{r * ring * std::cos(phi), r * height, r * ring * std::sin(phi)};
    };
  };
  GridSpec outerSpec{.segmentsS = 64, .segmentsT = 16, .uvScale = {2, 0.5f}};
  outerSpec.inside = [](float, float) { return Vec3{}; };
  AddGrid(dome, wall(outer), outerSpec);
  GridSpec innerSpec = outerSpec;
  innerSpec.invert = true;
  AddGrid(dome, wall(inner), innerSpec);
  // The rim: a flat ring at the open edge, from the inner wall to the outer one.
  const float rimTheta = std::fabs(theta0) > 0 ? theta0 : theta1;
  GridSpec rimSpec{.segmentsS = 64, .segmentsT = 1, .uvScale = {2, 0.05f}};
  const float rimY = std::cos(rimTheta);
  rimSpec.inside = [rimY, outer](float, float) { return Vec3{0, rimY * outer * 2, 0}; };
  AddGrid(
      dome,
      [=](float s, float t) {
        return wall(inner + (outer - inner) * t)(s, rimTheta == theta0 ? 0.0f : 1.0f);
      },
      rimSpec);
  return dome;
}

}  // namespace

MeshFile MakeHalf021() {
  // A glowing core of radius 4.5 and the lower dome (radius 8), open at the top.
  Mesh core{.name = "Core"};
  AddBlob(
      core,
      [](float phi, float theta) {
        return 4.5f + 0.3f * std::sin(4 * phi) * std::sin(3 * theta);
      },
      {.segmentsS = 40, .segmentsT = 20, .uvScale = {2, 1}});
  core.Append(Dome("LowerDome", 0.58f * kPi, kPi, 8, 7));
  core.materialCount = 1;
  return {"021.x", {SingleMeshFrame("LowerFrame", std::move(core))}};
}

MeshFile MakeHalf022() {
  // The upper dome, open at the bottom, lifted slightly to leave a gap at the equator.
  return {"022.x", {SingleMeshFrame("UpperFrame", Dome("UpperDome", 0, 0.42f * kPi, 8, 7),
                                    Matrix::Translation(0, 0.3f, 0))}};
}

}  // namespace content
