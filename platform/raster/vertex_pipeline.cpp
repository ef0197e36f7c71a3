// Per-vertex transform, lighting and texture coordinates, in single precision.
// Depends on vertex_pipeline.h. Degenerate inputs stay finite where the show sends them:
// a singular world-view matrix transforms normals by the identity, a spot light with a
// zero direction contributes nothing, a point light at the vertex itself gives L = 0 and
// an attenuation clamped to the largest float.
#include "platform/raster/vertex_pipeline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// Zero (never NaN) for a zero or non-finite vector.
Vec3 Normalize(Vec3 a) {
  const float len = Length(a);
  // The negated test catches a NaN length as well as zero, so neither a division by zero nor a NaN
  // reaches the result.
  if (!(len > 0.0f) || !std::isfinite(len)) return {0.0f, 0.0f, 0.0f};
  return a * (1.0f / len);
}

// Multiplies a row vector by the matrix, taking the translation from row 4; the fourth column is
// ignored.
Vec3 TransformPoint(Vec3 p, const D3DMATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

Vec3 TransformDirection(Vec3 d, const D3DMATRIX& m) {
  return {d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
          d.x * m._13 + d.y * m._23 + d.z * m._33};
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN -> 0

Vec3 Rgb(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b}; }

// Each enabled light is mapped into camera space once per ShadeVertexRange call, with Theta and
// Phi turned into the cosines of their half angles for the spot test.
struct CameraLight {
  const D3DLIGHT8* light;
  Vec3 position;   // camera space
  Vec3 direction;  // camera space, normalised (zero when the light's direction is zero)
  float cosTheta, cosPhi;
};

}  // namespace

// The determinant is expanded along the first row using the same cofactors. Example: a uniform
// scale of 2 gives c11 = 4, det = 8 and n._11 = 0.5, the inverse transpose of 2I.
D3DMATRIX NormalMatrix(const D3DMATRIX& m) {
  const float a = m._11, b = m._12, c = m._13;
  const float d = m._21, e = m._22, f = m._23;
  const float g = m._31, h = m._32, i = m._33;
  // Cofactors: the inverse transpose is the cofactor matrix divided by the determinant.
  const float c11 = e * i - f * h, c12 = -(d * i - f * g), c13 = d * h - e * g;
  const float c21 = -(b * i - c * h), c22 = a * i - c * g, c23 = -(a * h - b * g);
  const float c31 = b * f - c * e, c32 = -(a * f - c * d), c33 = a * e - b * d;
  const float det = a * c11 + b * c12 + c * c13;
  D3DMATRIX n = IdentityMatrix();
  if (det == 0.0f || !std::isfinite(det)) return n;
  const float inv = 1.0f / det;
  n._11 = c11 * inv, n._12 = c12 * inv, n._13 = c13 * inv;
  n._21 = c21 * inv, n._22 = c22 * inv, n._23 = c23 * inv;
  n._31 = c31 * inv, n._32 = c32 * inv, n._33 = c33 * inv;
  return n;
}

// Computes r = a * b. With row vectors a point goes through a first, so MultiplyMatrices(world,
// view) applies world and then view.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

void ShadeVertices(const PipelineState& s, const D3DMeshVertex* vertices, std::uint32_t count,
                   std::vector<ShadedVertex>& out, const std::vector<std::uint32_t>* only) {
  out.resize(count);
  ShadeVertexRange(s, vertices, out.data(), only, 0, only ? static_cast<std::uint32_t>(only->size()) : count);
}

// Matrices, render states and lights are rebuilt on every call from `s` alone, and the only writes
// go to out[vi].
void ShadeVertexRange(const PipelineState& s, const D3DMeshVertex* vertices, ShadedVertex* out,
                      const std::vector<std::uint32_t>* only, std::uint32_t first, std::uint32_t last) {
  const D3DMATRIX worldView = MultiplyMatrices(s.world, s.view);
  const D3DMATRIX normalMatrix = NormalMatrix(worldView);
  const D3DMATRIX& proj = s.projection;
  const bool lighting = s.rs(D3DRS_LIGHTING) != FALSE;
  const bool specularOn = s.rs(D3DRS_SPECULARENABLE) != FALSE;
  const bool normalize = s.rs(D3DRS_NORMALIZENORMALS) != FALSE;
  const bool localViewer = s.rs(D3DRS_LOCALVIEWER) != FALSE;
  const DWORD texCoordIndex = s.tss(D3DTSS_TEXCOORDINDEX);
  // The high word of TEXCOORDINDEX selects generation. The low word is not read, and pass-through
  // always takes the vertex's u and v.
  const DWORD texGen = texCoordIndex & 0xFFFF0000u;
  const DWORD ttff = s.tss(D3DTSS_TEXTURETRANSFORMFLAGS);
  const DWORD ttffCount = ttff & 0xFFu;
  const bool projected = (ttff & D3DTTFF_PROJECTED) != 0;

  const DWORD ambientBits = s.rs(D3DRS_AMBIENT);
  // Packed as 0xAARRGGBB with alpha ignored: 0x00FF8000 gives (1, 0.502, 0).
  const Vec3 globalAmbient{((ambientBits >> 16) & 0xFF) / 255.0f,
                           ((ambientBits >> 8) & 0xFF) / 255.0f, (ambientBits & 0xFF) / 255.0f};
  const D3DMATERIAL8& mat = s.material;

  CameraLight lights[kMaxLights];
  int lightCount = 0;
  // Enabled lights are packed to the front in slot order; with lighting off, none are set up.
  if (lighting)
    for (int i = 0; i < kMaxLights; ++i) {
      if (!s.lightEnabled[i]) continue;
      const D3DLIGHT8& l = s.lights[i];
      CameraLight& cl = lights[lightCount++];
      cl.light = &l;
      const Vec3 p{l.Position.x, l.Position.y, l.Position.z};
      const Vec3 d{l.Direction.x, l.Direction.y, l.Direction.z};
      cl.position = TransformPoint(p, s.view);
      cl.direction = Normalize(TransformDirection(d, s.view));
      cl.cosTheta = std::cos(l.Theta * 0.5f);
      cl.cosPhi = std::cos(l.Phi * 0.5f);
    }

  for (std::uint32_t n = first; n < last; ++n) {
    const std::uint32_t vi = only ? (*only)[n] : n;
    const D3DMeshVertex& in = vertices[vi];
    // Output goes to the mesh index, so `out` stays indexed like the mesh even with `only`.
    ShadedVertex& o = out[vi];
    const Vec3 pe = TransformPoint({in.x, in.y, in.z}, worldView);
    o.clip[0] = pe.x * proj._11 + pe.y * proj._21 + pe.z * proj._31 + proj._41;
    o.clip[1] = pe.x * proj._12 + pe.y * proj._22 + pe.z * proj._32 + proj._42;
    o.clip[2] = pe.x * proj._13 + pe.y * proj._23 + pe.z * proj._33 + proj._43;
    o.clip[3] = pe.x * proj._14 + pe.y * proj._24 + pe.z * proj._34 + proj._44;

    // Without NORMALIZENORMALS, a scaled world-view leaves normals unnormalised. A uniform scale
    // of 2 shrinks a unit normal to length 0.5, which halves N·L.
    Vec3 ne = TransformDirection({in.nx, in.ny, in.nz}, normalMatrix);
    if (normalize) ne = Normalize(ne);

    // Colours.
    for (int c = 0; c < 4; ++c) o.specular[c] = 0.0f;
    if (!lighting) {
      for (int c = 0; c < 4; ++c) o.diffuse[c] = 1.0f;  // the mesh has no diffuse: white
    } else {
      Vec3 ambientSum{0.0f, 0.0f, 0.0f}, diffuseSum{0.0f, 0.0f, 0.0f}, specSum{0.0f, 0.0f, 0.0f};
      for (int li = 0; li < lightCount; ++li) {
        const CameraLight& cl = lights[li];
        const D3DLIGHT8& l = *cl.light;
        Vec3 toLight;
        float atten = 1.0f, spot = 1.0f;
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
          // Directional lights have no position, range, attenuation or cone; toLight is their
          // direction reversed.
          toLight = cl.direction * -1.0f;
        } else {
          const Vec3 delta = cl.position - pe;
          const float dist = Length(delta);
          // A light out of range adds nothing, not even ambient, and the negated test also skips a
          // NaN distance.
          if (!(dist <= l.Range)) continue;  // out of range (or NaN): nothing at all
          toLight = dist > 0.0f ? delta * (1.0f / dist) : Vec3{0.0f, 0.0f, 0.0f};
          const float denom = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
          // Example: Attenuation0 = 1 and Attenuation2 = 1 at distance 2 give 1 / 5 = 0.2. A zero
          // denominator gives inf and a NaN one fails isfinite, and both are clamped to FLT_MAX; a
          // negative result becomes 0.
          atten = 1.0f / denom;
          if (!std::isfinite(atten) || atten > FLT_MAX) atten = FLT_MAX;
          if (atten < 0.0f) atten = 0.0f;
          if (l.Type == D3DLIGHT_SPOT) {
            // rho is the cosine between the light's axis and the light-to-vertex direction.
            // Example: cosTheta = 0.9, cosPhi = 0.7 and rho = 0.8 give ratio 0.5, and with Falloff
            // 1, spot = 0.5.
            const float rho = -Dot(toLight, cl.direction);
            if (cl.direction.x == 0.0f && cl.direction.y == 0.0f && cl.direction.z == 0.0f)
              spot = 0.0f;
            else if (rho > cl.cosTheta)
              spot = 1.0f;
            else if (rho <= cl.cosPhi)
              spot = 0.0f;
            else {
              const float ratio = (rho - cl.cosPhi) / (cl.cosTheta - cl.cosPhi);
              spot = l.Falloff == 1.0f ? ratio : std::pow(ratio, l.Falloff);
              if (!std::isfinite(spot)) spot = 0.0f;
            }
          }
        }
        const float scale = atten * spot;
        if (scale == 0.0f) continue;
        const float nDotL = std::max(0.0f, Dot(ne, toLight));
        // The light's ambient is added whatever N·L is, while its diffuse is scaled by N·L. A zero
        // scale skipped both above.
        ambientSum = {ambientSum.x + scale * l.Ambient.r, ambientSum.y + scale * l.Ambient.g,
                      ambientSum.z + scale * l.Ambient.b};
        const float df = scale * nDotL;
        diffuseSum = {diffuseSum.x + df * l.Diffuse.r, diffuseSum.y + df * l.Diffuse.g,
                      diffuseSum.z + df * l.Diffuse.b};
        if (specularOn && nDotL > 0.0f) {
          // Uses the Blinn half vector between toLight and the vertex-to-eye direction, or a fixed
          // (0, 0, -1) without a local viewer.
          const Vec3 view = localViewer ? Normalize(pe * -1.0f) : Vec3{0.0f, 0.0f, -1.0f};
          const Vec3 half = Normalize({toLight.x + view.x, toLight.y + view.y, toLight.z + view.z});
          const float nDotH = std::max(0.0f, Dot(ne, half));
          const float sp = scale * std::pow(nDotH, mat.Power);
          specSum = {specSum.x + sp * l.Specular.r, specSum.y + sp * l.Specular.g,
                     specSum.z + sp * l.Specular.b};
        }
      }
      const Vec3 me = Rgb(mat.Emissive), ma = Rgb(mat.Ambient), md = Rgb(mat.Diffuse);
      // Products with huge attenuations may overflow; inf clamps to 1, NaN to 0.
      o.diffuse[0] = Clamp01(me.x + ma.x * (globalAmbient.x + ambientSum.x) + md.x * diffuseSum.x);
      o.diffuse[1] = Clamp01(me.y + ma.y * (globalAmbient.y + ambientSum.y) + md.y * diffuseSum.y);
      o.diffuse[2] = Clamp01(me.z + ma.z * (globalAmbient.z + ambientSum.z) + md.z * diffuseSum.z);
      // Alpha comes from the material's diffuse alone, whatever the lights.
      o.diffuse[3] = Clamp01(mat.Diffuse.a);
      if (specularOn) {
        o.specular[0] = Clamp01(mat.Specular.r * specSum.x);
        o.specular[1] = Clamp01(mat.Specular.g * specSum.y);
        o.specular[2] = Clamp01(mat.Specular.b * specSum.z);
      }
    }

    // Texture coordinates: the vector fed to the texture matrix, padded with a 1 after
    // the last component the source has.
    float tc[4];
    if (texGen == D3DTSS_TCI_CAMERASPACENORMAL) {
      tc[0] = ne.x, tc[1] = ne.y, tc[2] = ne.z, tc[3] = 1.0f;
    } else if (texGen == D3DTSS_TCI_CAMERASPACEPOSITION) {
      tc[0] = pe.x, tc[1] = pe.y, tc[2] = pe.z, tc[3] = 1.0f;
    } else if (texGen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
      // Reflects the unit eye-to-vertex direction e about the unit normal: r = e - 2 (e·n) n.
      const Vec3 eye = Normalize(pe);
      const Vec3 n = Normalize(ne);
      const float k = 2.0f * Dot(eye, n);
      tc[0] = eye.x - k * n.x, tc[1] = eye.y - k * n.y, tc[2] = eye.z - k * n.z, tc[3] = 1.0f;
    } else {
      // The 1 follows v, so the texture matrix's third row translates 2D coordinates; for example,
      // m[2][0] = 0.5 shifts u by 0.5.
      tc[0] = in.u, tc[1] = in.v, tc[2] = 1.0f, tc[3] = 0.0f;
    }
    // D3DTTFF_DISABLE is a count of 0, so the coordinates pass through and texture0 is not read.
    if (ttffCount == D3DTTFF_DISABLE) {
      o.tex[0] = tc[0];
      o.tex[1] = tc[1];
    } else {
      const D3DMATRIX& t = s.texture0;
      float r[4];
      for (int j = 0; j < 4; ++j)
        r[j] = tc[0] * t.m[0][j] + tc[1] * t.m[1][j] + tc[2] * t.m[2][j] + tc[3] * t.m[3][j];
      const DWORD n = ttffCount > 4 ? 4 : ttffCount;
      float u = r[0], v = n >= 2 ? r[1] : 0.0f;
      // Projected coordinates are divided by the last counted component: with a count of 3, u =
      // r[0] / r[2] and v = r[1] / r[2].
      if (projected && n >= 2) {
        u /= r[n - 1];
        v = n >= 3 ? v / r[n - 1] : v;
      }
      o.tex[0] = u;
      o.tex[1] = v;
    }
  }
}
