/*
 * Builds mesh geometry from parametric surfaces and boxes. AddGrid samples a surface on an (ns+1)
 * by (nt+1) lattice and merges rows that collapse to one point into a single vertex. It then emits
 * quads, or triangles where corners coincide. The winding comes from comparing the surface's
 * tangent cross product with the direction away from spec.inside, optionally inverted. The lathe,
 * sphere, torus and sweep builders each supply a position function and an inside function to
 * AddGrid. AddBox instead gives each side its own four vertices.
 */
#include "tools/content/mesh_shapes.h"

#include <cmath>

namespace content {
namespace {

bool SamePoint(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  // Squared distance below 1e-12 means the points lie within 1e-6 of each other.
  return Dot(d, d) < 1e-12f;
}

// Whether Ps x Pt points into the shape, judged at a regular interior sample.
bool NeedsFlip(const Surface& pos, const Surface& inside) {
  // One sample judges the whole grid, using central differences 0.001 either side, so the surface
  // must face the same way everywhere.
  const float s = 0.37f, t = 0.43f, h = 1e-3f;
  const Vec3 ps = pos(s + h, t) - pos(s - h, t);
  const Vec3 pt = pos(s, t + h) - pos(s, t - h);
  return Dot(Cross(ps, pt), pos(s, t) - inside(s, t)) < 0;
}

void AddQuadOrTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                       std::uint32_t d, std::uint32_t material) {
  // Corners in order a b c d; drop repeated corners at collapsed edges.
  std::vector<std::uint32_t> corners;
  // Each corner is compared only with the last kept one, by index or by position. At a pole row
  // p00 and p10 share an index, so b is dropped and a, c, d form a triangle.
  for (std::uint32_t i : {a, b, c, d}) {
    const bool repeat = !corners.empty() && (corners.back() == i ||
                                             SamePoint(mesh.positions[corners.back()],
                                                       mesh.positions[i]));
    if (!repeat) corners.push_back(i);
  }
  // Also closes the loop: a last corner equal to the first is dropped.
  if (corners.size() > 2 && SamePoint(mesh.positions[corners.front()],
                                      mesh.positions[corners.back()])) {
    corners.pop_back();
  }
  if (corners.size() < 3) return;
  mesh.faces.push_back(Face{corners, material});
}

}  // namespace

void AddGrid(Mesh& mesh, const Surface& pos, const GridSpec& spec) {
  const int ns = spec.segmentsS, nt = spec.segmentsT;
  // The two flags combine as XOR: when NeedsFlip and invert are both true, no flip happens, and
  // the faces point towards inside.
  const bool flip = NeedsFlip(pos, spec.inside) != spec.invert;
  // Column ns gets its own vertices even where it meets column 0, so u can reach uvScale.u and the
  // texture wraps across the seam.
  std::vector<std::uint32_t> index(static_cast<std::size_t>((ns + 1) * (nt + 1)));
  auto at = [&](int i, int j) -> std::uint32_t& {
    return index[static_cast<std::size_t>(j * (ns + 1) + i)];
  };
  for (int j = 0; j <= nt; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(nt);
    const Vec3 first = pos(0, t);
    bool pole = true;
    for (int i = 1; i <= ns && pole; ++i) {
      pole = SamePoint(first, pos(static_cast<float>(i) / static_cast<float>(ns), t));
    }
    const float v = t * spec.uvScale.v + spec.uvOffset.v;
    if (pole) {
      const std::uint32_t shared =
          mesh.AddVertex(first, {0.5f * spec.uvScale.u + spec.uvOffset.u, v});
      for (int i = 0; i <= ns; ++i) at(i, j) = shared;
      continue;
    }
    for (int i = 0; i <= ns; ++i) {
      const float s = static_cast<float>(i) / static_cast<float>(ns);
      at(i, j) = mesh.AddVertex(pos(s, t), {s * spec.uvScale.u + spec.uvOffset.u, v});
    }
  }
  for (int j = 0; j < nt; ++j) {
    for (int i = 0; i < ns; ++i) {
      const std::uint32_t p00 = at(i, j), p10 = at(i + 1, j);
      const std::uint32_t p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
      if (flip) {
        AddQuadOrTriangle(mesh, p00, p01, p11, p10, spec.material);
      } else {
        AddQuadOrTriangle(mesh, p00, p10, p11, p01, spec.material);
      }
    }
  }
}

void AddLathe(Mesh& mesh, const std::function<Vec2(float t)>& profile, const GridSpec& spec) {
  GridSpec s = spec;
  // The inside point is the axis point at the profile's height, so faces point away from the y
  // axis.
  s.inside = [profile](float, float t) { return Vec3{0, profile(t).v, 0}; };
  AddGrid(
      mesh,
      [profile](float su, float t) {
        const Vec2 p = profile(t);
        const float phi = 2 * kPi * su;
        return Vec3{p.u * std::cos(phi), p.v, p.u * std::sin(phi)};
      },
      s);
}

void AddSphere(Mesh& mesh, Vec3 centre, Vec3 radii, const GridSpec& spec) {
  GridSpec s = spec;
  s.inside = [centre](float, float) { return centre; };
  AddGrid(
      mesh,
      [centre, radii](float su, float t) {
        const float phi = 2 * kPi * su, theta = kPi * t;
        // Exact poles, so that the top and bottom rows collapse to one shared vertex.
        const float ring = (t <= 0 || t >= 1) ? 0.0f : std::sin(theta);
        const float height = t <= 0 ? 1.0f : (t >= 1 ? -1.0f : std::cos(theta));
        return Vec3{centre.x + radii.x * ring * std::cos(phi), centre.y + radii.y * height,
                    centre.z + radii.z * ring * std::sin(phi)};
      },
      s);
}

void AddTorus(Mesh& mesh, Vec3 centre, float ringRadius, Vec2 tubeRadii,
              const GridSpec& spec) {
  GridSpec s = spec;
  // The inside point is the centre of the tube's cross-section at angle phi, which lies on the
  // main ring.
  s.inside = [centre, ringRadius](float su, float) {
    const float phi = 2 * kPi * su;
    return Vec3{centre.x + ringRadius * std::cos(phi), centre.y,
                centre.z + ringRadius * std::sin(phi)};
  };
  AddGrid(
      mesh,
      [=](float su, float t) {
        const float phi = 2 * kPi * su, psi = 2 * kPi * t;
        const float r = ringRadius + tubeRadii.u * std::cos(psi);
        return Vec3{centre.x + r * std::cos(phi), centre.y + tubeRadii.v * std::sin(psi),
                    centre.z + r * std::sin(phi)};
      },
      s);
}

void AddSweep(Mesh& mesh, const std::function<Vec3(float s)>& curve,
              const std::function<Vec3(float s)>& helper,
              const std::function<Vec2(float s)>& radii, const GridSpec& spec) {
  // The tangent comes from central differences. n is perpendicular to both the tangent and the
  // helper, and b completes the frame.
  auto frame = [curve, helper](float s, Vec3& n, Vec3& b) {
    const float h = 1e-3f;
    const Vec3 tangent = Normalized(curve(s + h) - curve(s - h));
    n = Normalized(Cross(tangent, helper(s)));
    b = Cross(tangent, n);
  };
  GridSpec s = spec;
  s.inside = [curve](float su, float) { return curve(su); };
  AddGrid(
      mesh,
      [=](float su, float t) {
        Vec3 n, b;
        frame(su, n, b);
        const float psi = 2 * kPi * t;
        const Vec2 r = radii(su);
        return curve(su) + n * (r.u * std::cos(psi)) + b * (r.v * std::sin(psi));
      },
      s);
}

void AddBox(Mesh& mesh, Vec3 centre, Vec3 half, std::uint32_t material, Vec2 uvScale,
            Vec2 uvOffset) {
  struct Side {
    Vec3 normal, a, b;  // a x b = normal
  };
  const Side sides[] = {
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
  };
  auto scale = [half](Vec3 v) { return Vec3{v.x * half.x, v.y * half.y, v.z * half.z}; };
  for (const Side& side : sides) {
    // c is the centre of the side, while a and b are its half-extents. Each side maps the full
    // texture rectangle from uvOffset to uvOffset + uvScale.
    const Vec3 c = centre + scale(side.normal);
    const Vec3 a = scale(side.a), b = scale(side.b);
    const float u0 = uvOffset.u, v0 = uvOffset.v;
    const float u1 = u0 + uvScale.u, v1 = v0 + uvScale.v;
    const std::uint32_t p00 = mesh.AddVertex(c - a - b, {u0, v0});
    const std::uint32_t p10 = mesh.AddVertex(c + a - b, {u1, v0});
    const std::uint32_t p11 = mesh.AddVertex(c + a + b, {u1, v1});
    const std::uint32_t p01 = mesh.AddVertex(c - a + b, {u0, v1});
    mesh.AddFace({p00, p10, p11, p01}, material);
  }
}

}  // namespace content
