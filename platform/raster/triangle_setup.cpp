// Clipping, viewport mapping, culling and plane setup. Depends on triangle_setup.h.
#include "platform/raster/triangle_setup.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/clipper.h"

namespace {

// C++ division truncates toward zero; this rounds toward minus infinity instead. Example: -300 /
// 256 truncates to -1 with remainder -44, so the result is -2, and -FloorDiv(-300, 256) = 2 is the
// ceiling of 300 / 256.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Solves value = f0 + ddx * dx + ddy * dy through the other two vertices by Cramer's rule, so
// `area` must equal dx1 * dy2 - dx2 * dy1. Example: f0 = 0, f1 = 1 and f2 = 0 at offsets (1, 0)
// and (0, 1), with area 1, give ddx = 1 and ddy = 0.
AttributePlane Plane(double f0, double f1, double f2, double dx1, double dy1, double dx2,
                     double dy2, double area) {
  AttributePlane p;
  p.base = static_cast<float>(f0);
  p.ddx = static_cast<float>(((f1 - f0) * dy2 - (f2 - f0) * dy1) / area);
  p.ddy = static_cast<float>(((f2 - f0) * dx1 - (f1 - f0) * dx2) / area);
  return p;
}

// The edge from a to b of a triangle with positive area (clockwise on screen, y down).
ScreenTriangle::Edge MakeEdge(const ScreenVertex& a, const ScreenVertex& b) {
  // With pixel (i, j) scaled to (256i, 256j), the value is dx * (256j - a.Y) - dy * (256i - a.X).
  // That is the cross product of the edge with the vector from a to the centre, exact in integers
  // and non-negative on the inner side.
  const std::int64_t dx = b.X - a.X, dy = b.Y - a.Y;
  ScreenTriangle::Edge e;
  e.a = -dy * kSubpixelScale;
  e.b = dx * kSubpixelScale;
  e.c = dy * a.X - dx * a.Y;
  // Pixels exactly on an edge belong to the triangle only for top and left edges.
  const bool top = dy == 0 && dx > 0;
  const bool left = dy < 0;
  // The values are integers, so subtracting 1 turns >= 0 into > 0. A centre exactly on a right or
  // bottom edge then falls outside, so two triangles sharing that edge never both draw it.
  if (!top && !left) e.c -= 1;
  return e;
}

// `flip` swaps v1 and v2 so that counter-clockwise input arrives clockwise; `area` is twice the
// signed area in subpixel units.
void EmitTriangle(const D3DVIEWPORT8& vp, const ScreenVertex& v0, const ScreenVertex& v1in,
                  const ScreenVertex& v2in, bool flip, std::vector<ScreenTriangle>& out) {
  const ScreenVertex& v1 = flip ? v2in : v1in;
  const ScreenVertex& v2 = flip ? v1in : v2in;
  const std::int64_t area = (v1.X - v0.X) * (v2.Y - v0.Y) - (v2.X - v0.X) * (v1.Y - v0.Y);
  if (area <= 0) return;  // degenerate, or a sliver that snapping turned over

  ScreenTriangle t;
  t.edges[0] = MakeEdge(v1, v2);  // opposite v0
  t.edges[1] = MakeEdge(v2, v0);
  t.edges[2] = MakeEdge(v0, v1);
  const std::int64_t minXs = std::min({v0.X, v1.X, v2.X}), maxXs = std::max({v0.X, v1.X, v2.X});
  const std::int64_t minYs = std::min({v0.Y, v1.Y, v2.Y}), maxYs = std::max({v0.Y, v1.Y, v2.Y});
  const std::int64_t vpMinX = vp.X, vpMaxX = static_cast<std::int64_t>(vp.X) + vp.Width - 1;
  const std::int64_t vpMinY = vp.Y, vpMaxY = static_cast<std::int64_t>(vp.Y) + vp.Height - 1;
  // Ceiling of the lowest and floor of the highest coordinate, in whole pixels, clamped to the
  // viewport. Example: X from 300 to 500 lies between centres 1 and 2, giving minX = 2 and maxX =
  // 1, so the triangle covers no centre and is dropped below.
  t.minX = static_cast<int>(std::max(vpMinX, -FloorDiv(-minXs, kSubpixelScale)));
  t.maxX = static_cast<int>(std::min(vpMaxX, FloorDiv(maxXs, kSubpixelScale)));
  t.minY = static_cast<int>(std::max(vpMinY, -FloorDiv(-minYs, kSubpixelScale)));
  t.maxY = static_cast<int>(std::min(vpMaxY, FloorDiv(maxYs, kSubpixelScale)));
  if (t.minX > t.maxX || t.minY > t.maxY) return;

  const double s = 1.0 / kSubpixelScale;
  const double x0 = v0.X * s, y0 = v0.Y * s;
  const double dx1 = v1.X * s - x0, dy1 = v1.Y * s - y0;
  const double dx2 = v2.X * s - x0, dy2 = v2.Y * s - y0;
  const double a = static_cast<double>(area) * s * s;
  t.x0 = static_cast<float>(x0);
  t.y0 = static_cast<float>(y0);
  auto plane = [&](float f0, float f1, float f2) {
    return Plane(f0, f1, f2, dx1, dy1, dx2, dy2, a);
  };
  // ToScreen has already divided the vertex values by w, so these planes are linear on screen.
  t.rhw = plane(v0.rhw, v1.rhw, v2.rhw);
  t.z = plane(v0.z, v1.z, v2.z);
  for (int c = 0; c < 4; ++c) t.diffuse[c] = plane(v0.diffuse[c], v1.diffuse[c], v2.diffuse[c]);
  for (int c = 0; c < 4; ++c)
    t.specular[c] = plane(v0.specular[c], v1.specular[c], v2.specular[c]);
  for (int c = 0; c < 2; ++c) t.tex[c] = plane(v0.tex[c], v1.tex[c], v2.tex[c]);
  out.push_back(t);
}

// llround without the library call, for |x| < 2^62: the fraction of x is exact.
std::int64_t RoundHalfAway(double x) {
  // Truncates, then steps one away from zero when the lost fraction is half or more: 2.5 gives 3,
  // -2.5 gives -3, 2.49 gives 2.
  const auto whole = static_cast<std::int64_t>(x);  // truncated
  const double fraction = x - static_cast<double>(whole);
  return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// A NaN w also fails the w > 0 test. Clip x/w from -1 to 1 maps to vp.X through vp.X + Width, with
// y flipped. Example: x/w = 0 on a 640-wide viewport at X = 0 gives sx = 320.
bool ToScreen(const D3DVIEWPORT8& vp, const ShadedVertex& v, ScreenVertex& s) {
  const float w = v.clip[3];
  if (!(w > 0.0f)) return false;
  const float rhw = 1.0f / w;
  const float sx = static_cast<float>(vp.X) + (1.0f + v.clip[0] * rhw) * (static_cast<float>(vp.Width) * 0.5f);
  const float sy = static_cast<float>(vp.Y) + (1.0f - v.clip[1] * rhw) * (static_cast<float>(vp.Height) * 0.5f);
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(rhw) || std::fabs(sx) > 1e6f ||
      std::fabs(sy) > 1e6f)
    return false;
  // Snaps to the 1/256 grid: sx = 10.3 gives 2636.8, stored as 2637. The 1e6 bound keeps this well
  // within RoundHalfAway's range.
  s.X = RoundHalfAway(static_cast<double>(sx) * kSubpixelScale);
  s.Y = RoundHalfAway(static_cast<double>(sy) * kSubpixelScale);
  s.rhw = rhw;
  s.z = v.clip[2] * rhw;
  for (int c = 0; c < 4; ++c) s.diffuse[c] = v.diffuse[c] * rhw;
  for (int c = 0; c < 4; ++c) s.specular[c] = v.specular[c] * rhw;
  for (int c = 0; c < 2; ++c) s.tex[c] = v.tex[c] * rhw;
  // Only the texture coordinates are checked here, and a failure drops the whole polygon in
  // SetupTriangle.
  for (float f : s.tex)
    if (!std::isfinite(f)) return false;
  return true;
}

}  // namespace

// Returns null, meaning shade every vertex, when the draw's 3 * triangleCount indices are at least
// as many as the vertices. Otherwise it lists each in-range index once, in order of first use. The
// per-thread buffers are overwritten by the same thread's next call.
const std::vector<std::uint32_t>* UsedVertices(const std::uint32_t* indices, std::uint32_t triangleCount,
                                               std::uint32_t vertexCount) {
  if (static_cast<std::uint64_t>(triangleCount) * 3 >= vertexCount) return nullptr;
  thread_local std::vector<std::uint8_t> used;
  thread_local std::vector<std::uint32_t> list;
  used.assign(vertexCount, 0);
  list.clear();
  for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(triangleCount) * 3; ++i) {
    const std::uint32_t index = indices[i];
    if (index < vertexCount && !used[index]) used[index] = 1, list.push_back(index);
  }
  return &list;
}

namespace {

// Clips, maps, culls and sets up one triangle; `projected`, when given, holds the screen
// form of vertices that need no clipping.
void SetupTriangle(const D3DVIEWPORT8& vp, DWORD cull, const std::vector<ShadedVertex>& shaded,
                   const ProjectedVertex* projected, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                   std::vector<ScreenTriangle>& out) {
  ScreenVertex screen[kMaxClippedVertices];
  int n = 3;
  // A triangle whose three vertices were already projected inside the view volume skips clipping.
  // Otherwise it is dropped when fewer than three clipped vertices remain or when ToScreen rejects
  // any of them.
  if (projected && projected[i0].inside && projected[i1].inside && projected[i2].inside) {
    screen[0] = projected[i0].screen, screen[1] = projected[i1].screen, screen[2] = projected[i2].screen;
  } else {
    ShadedVertex polygon[kMaxClippedVertices];
    n = ClipTriangle(shaded[i0], shaded[i1], shaded[i2], polygon);
    bool ok = n >= 3;
    for (int i = 0; ok && i < n; ++i) ok = ToScreen(vp, polygon[i], screen[i]);
    if (!ok) return;
  }
  // The winding of the whole clipped polygon decides culling (y down: > 0 is clockwise).
  std::int64_t twiceArea = 0;
  for (int i = 0; i < n; ++i) {
    const ScreenVertex& p = screen[i];
    const ScreenVertex& q = screen[(i + 1) % n];
    twiceArea += p.X * q.Y - q.X * p.Y;
  }
  if (twiceArea == 0) return;
  const bool clockwise = twiceArea > 0;
  if ((cull == D3DCULL_CCW && !clockwise) || (cull == D3DCULL_CW && clockwise)) return;
  // Fans the n vertices into n - 2 triangles; counter-clockwise polygons pass flip so that each
  // emitted triangle has positive area.
  for (int i = 1; i + 1 < n; ++i) EmitTriangle(vp, screen[0], screen[i], screen[i + 1], !clockwise, out);
}

}  // namespace

// With `only`, k walks that list, so only the listed entries of `projected` are written. ToScreen
// runs only for vertices inside the view volume.
void ProjectVertexRange(const PipelineState& state, const ShadedVertex* shaded, ProjectedVertex* projected,
                        const std::vector<std::uint32_t>* only, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t k = first; k < last; ++k) {
    const std::uint32_t i = only ? (*only)[k] : k;
    ProjectedVertex& p = projected[i];
    p.inside = InsideViewVolume(shaded[i]) && ToScreen(state.viewport, shaded[i], p.screen);
  }
}

void SetupTriangleRange(const PipelineState& state, const std::vector<ShadedVertex>& shaded,
                        std::uint32_t vertexCount, const std::uint32_t* indices,
                        std::uint32_t first, std::uint32_t count, std::vector<ScreenTriangle>& out) {
  SetupProjectedTriangleRange(state, shaded, nullptr, vertexCount, indices, first, count, out);
}

void SetupProjectedTriangleRange(const PipelineState& state, const std::vector<ShadedVertex>& shaded,
                                 const ProjectedVertex* projected, std::uint32_t vertexCount,
                                 const std::uint32_t* indices, std::uint32_t first, std::uint32_t count,
                                 std::vector<ScreenTriangle>& out) {
  const D3DVIEWPORT8& vp = state.viewport;
  const DWORD cull = state.rs(D3DRS_CULLMODE);
  for (std::uint32_t t = first; t < first + count; ++t) {
    const std::size_t at = 3 * static_cast<std::size_t>(t);
    const std::uint32_t i0 = indices[at], i1 = indices[at + 1], i2 = indices[at + 2];
    // An out-of-range index drops just this triangle.
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    SetupTriangle(vp, cull, shaded, projected, i0, i1, i2, out);
  }
}

void SetupTriangles(const PipelineState& state, const D3DMeshVertex* vertices,
                    std::uint32_t vertexCount, const std::uint32_t* indices,
                    std::uint32_t triangleCount, std::vector<ShadedVertex>& shaded,
                    std::vector<ScreenTriangle>& out) {
  // Shading must come first because setup reads `shaded`. With a used-vertex list, only the
  // referenced entries are filled, and those are the only ones that in-range triangles read.
  out.clear();
  ShadeVertices(state, vertices, vertexCount, shaded, UsedVertices(indices, triangleCount, vertexCount));
  SetupTriangleRange(state, shaded, vertexCount, indices, 0, triangleCount, out);
}
