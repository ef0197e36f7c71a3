// Sutherland-Hodgman clipping in homogeneous space; new vertices take every attribute
// interpolated with the same parameter as the position. Depends on clipper.h.
#include "platform/raster/clipper.h"

#include <cmath>

namespace {

// Plane indices run 0 to 5 in the order Distance's cases test them; ClipTriangle's `outside` mask
// uses the same index as its bit.
constexpr int kPlanes = 6;

// Signed distance to plane `p` (inside when >= 0).
float Distance(const ShadedVertex& v, int p) {
  const float x = v.clip[0], y = v.clip[1], z = v.clip[2], w = v.clip[3];
  switch (p) {
    case 0: return z;      // near
    case 1: return w - z;  // far
    case 2: return w + x;
    case 3: return w - x;
    case 4: return w + y;
    default: return w - y;
  }
}

// Blends every attribute with the same `t`; with dc = 2 and dn = -6, t = 2 / 8 = 0.25, so the new
// position's distance is 2 + (-6 - 2) * 0.25 = 0, on the plane.
ShadedVertex Lerp(const ShadedVertex& a, const ShadedVertex& b, float t) {
  ShadedVertex r;
  for (int i = 0; i < 4; ++i) r.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
  for (int i = 0; i < 4; ++i) r.diffuse[i] = a.diffuse[i] + (b.diffuse[i] - a.diffuse[i]) * t;
  for (int i = 0; i < 4; ++i) r.specular[i] = a.specular[i] + (b.specular[i] - a.specular[i]) * t;
  for (int i = 0; i < 2; ++i) r.tex[i] = a.tex[i] + (b.tex[i] - a.tex[i]) * t;
  return r;
}

// Colours are not checked, only position and texture coordinates.
bool Finite(const ShadedVertex& v) {
  for (float f : v.clip)
    if (!std::isfinite(f)) return false;
  return std::isfinite(v.tex[0]) && std::isfinite(v.tex[1]);
}

}  // namespace

bool InsideViewVolume(const ShadedVertex& v) {
  if (!Finite(v)) return false;
  for (int p = 0; p < kPlanes; ++p)
    if (Distance(v, p) < 0.0f) return false;
  return true;
}

int ClipTriangle(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c,
                 ShadedVertex out[kMaxClippedVertices]) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return 0;
  unsigned outside = 0;
  for (int p = 0; p < kPlanes; ++p)
    if (Distance(a, p) < 0.0f || Distance(b, p) < 0.0f || Distance(c, p) < 0.0f) outside |= 1u << p;
  out[0] = a, out[1] = b, out[2] = c;
  if (outside == 0) return 3;

  // The polygon alternates between `out` and `scratch`: each cut reads `src`, writes `dst`, then
  // the two swap.
  ShadedVertex scratch[kMaxClippedVertices];
  ShadedVertex* src = out;
  ShadedVertex* dst = scratch;
  int n = 3;
  for (int p = 0; p < kPlanes && n > 0; ++p) {
    if (!(outside & (1u << p))) continue;
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const ShadedVertex& cur = src[i];
      const ShadedVertex& next = src[(i + 1) % n];
      const float dc = Distance(cur, p), dn = Distance(next, p);
      // Vertices past kMaxClippedVertices are dropped.
      if (dc >= 0.0f && m < kMaxClippedVertices) dst[m++] = cur;
      if ((dc >= 0.0f) != (dn >= 0.0f) && m < kMaxClippedVertices)
        dst[m++] = Lerp(cur, next, dc / (dc - dn));
    }
    n = m;
    std::swap(src, dst);
  }
  // After an odd number of cuts the result sits in `scratch` and is copied back.
  if (src != out)
    for (int i = 0; i < n; ++i) out[i] = src[i];
  // Fewer than three vertices enclose no area.
  return n < 3 ? 0 : n;
}
