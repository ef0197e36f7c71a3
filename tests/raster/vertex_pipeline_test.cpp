// Per-vertex lighting, texture-coordinate generation and the texture transform, checked
// against the fixed-function formulas evaluated by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/raster/vertex_pipeline.h"

namespace {

constexpr float kPi = 3.14159265f;

PipelineState LitState() {
  PipelineState s = DefaultPipelineState(true, 640, 480);
  s.material.Diffuse = {1, 1, 1, 1};
  return s;
}

ShadedVertex Shade(const PipelineState& s, const D3DMeshVertex& v) {
  std::vector<ShadedVertex> out;
  ShadeVertices(s, &v, 1, out);
  return out[0];
}

D3DLIGHT8 PointLight(D3DVECTOR at, float diffuse, float range) {
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {diffuse, diffuse, diffuse, 1};
  l.Position = at;
  l.Range = range;
  l.Attenuation2 = 1.0f;
  return l;
}

TEST(Lighting, PointLightFollowsDistanceAngleAndRange) {
  // Light 0.4 in front of a vertex that sits 0.3 off-axis: d^2 = 0.25, N.L = 0.4 / 0.5.
  PipelineState s = LitState();
  s.lights[0] = PointLight({0.3f, 0, -0.4f}, 0.25f, 10.0f);
  s.lightEnabled[0] = true;
  const D3DMeshVertex v{0, 0, 0, 0, 0, -1, 0, 0};
  const float expected = 0.25f * (1.0f / 0.25f) * (0.4f / 0.5f);
  EXPECT_NEAR(Shade(s, v).diffuse[0], expected, 1e-5f);

  s.lights[0].Range = 0.49f;  // just out of range: nothing, not even ambient
  s.lights[0].Ambient = {1, 1, 1, 1};
  s.material.Ambient = {1, 1, 1, 1};
  EXPECT_EQ(Shade(s, v).diffuse[0], 0.0f);
}

TEST(Lighting, SpotConeInsideEdgeAndOutside) {
  // Spot at the origin along +z, full angles theta 20 and phi 40 degrees, falloff 1.
  PipelineState s = LitState();
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_SPOT;
  l.Diffuse = {1, 1, 1, 1};
  l.Direction = {0, 0, 1};
  l.Range = 100;
  l.Attenuation0 = 1;
  l.Falloff = 1;
  l.Theta = 20 * kPi / 180;
  l.Phi = 40 * kPi / 180;
  s.lights[0] = l;
  s.lightEnabled[0] = true;
  const float cosT = std::cos(l.Theta / 2), cosP = std::cos(l.Phi / 2);
  struct Case {
    float degrees, spot;
  };
  const float mid = 15 * kPi / 180;
  for (const Case c : {Case{5, 1.0f}, Case{15, (std::cos(mid) - cosP) / (cosT - cosP)}, Case{25, 0.0f}}) {
    const float a = c.degrees * kPi / 180;
    // The vertex faces the light exactly, so N.L = 1 and the result is the spot factor.
    const D3DMeshVertex v{std::sin(a), 0, std::cos(a), -std::sin(a), 0, -std::cos(a), 0, 0};
    EXPECT_NEAR(Shade(s, v).diffuse[1], c.spot, 1e-5f) << c.degrees << " degrees";
  }
}

TEST(Lighting, DegenerateLightsStayFinite) {
  PipelineState s = LitState();
  s.material.Ambient = {1, 1, 1, 1};
  D3DLIGHT8 spot = PointLight({0, 0, -1}, 1, 100);
  spot.Type = D3DLIGHT_SPOT;
  spot.Ambient = {0.5f, 0.5f, 0.5f, 1};
  spot.Direction = {0, 0, 0};  // a scene's first frame, before its direction is computed
  spot.Theta = 0.5f, spot.Phi = 1.0f, spot.Falloff = 1;
  s.lights[0] = spot;
  s.lightEnabled[0] = true;
  const D3DMeshVertex v{0, 0, 0, 0, 0, -1, 0, 0};
  ShadedVertex o = Shade(s, v);
  for (float c : o.diffuse) EXPECT_TRUE(std::isfinite(c));
  EXPECT_EQ(o.diffuse[0], 0.0f);  // contributes nothing

  // A point light at the vertex itself with no attenuation terms: finite and clamped.
  D3DLIGHT8 onTop = PointLight({0, 0, 0}, 1, 100);
  onTop.Attenuation2 = 0;
  onTop.Ambient = {0.5f, 0.5f, 0.5f, 1};
  s.lights[0] = onTop;
  o = Shade(s, v);
  for (float c : o.diffuse) EXPECT_TRUE(std::isfinite(c));
  EXPECT_EQ(o.diffuse[0], 1.0f);  // the huge ambient saturates

  // A view built from eye == target: a degenerate but finite matrix.
  s.view = D3DMATRIX{};
  s.view._44 = 1;
  o = Shade(s, v);
  for (float c : o.clip) EXPECT_TRUE(std::isfinite(c));
  for (float c : o.diffuse) EXPECT_TRUE(std::isfinite(c));
}

TEST(Lighting, ScaledNormalsAreNotRenormalised) {
  // A world scale of 0.1 makes the camera-space normal ten times longer: ten times the
  // light, unless NORMALIZENORMALS is set.
  PipelineState s = LitState();
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.05f, 0.05f, 0.05f, 1};
  l.Direction = {0, 0, 1};
  s.lights[0] = l;
  s.lightEnabled[0] = true;
  s.world._11 = s.world._22 = s.world._33 = 0.1f;
  const D3DMeshVertex v{0, 0, 0, 0, 0, -1, 0, 0};
  EXPECT_NEAR(Shade(s, v).diffuse[0], 0.5f, 1e-5f);
  s.renderStates[D3DRS_NORMALIZENORMALS] = TRUE;
  EXPECT_NEAR(Shade(s, v).diffuse[0], 0.05f, 1e-6f);
}

TEST(Lighting, UnlitMeshIsWhiteAndLitWithoutLightsIsEmissive) {
  PipelineState s = LitState();
  s.material.Emissive = {0.25f, 0.5f, 0.75f, 0};
  s.material.Diffuse.a = 0.5f;
  const D3DMeshVertex v{0, 0, 0, 0, 0, -1, 0, 0};
  ShadedVertex o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(o.diffuse[2], 0.75f);
  EXPECT_FLOAT_EQ(o.diffuse[3], 0.5f);
  s.renderStates[D3DRS_LIGHTING] = FALSE;
  o = Shade(s, v);
  for (float c : o.diffuse) EXPECT_EQ(c, 1.0f);
}

TEST(TextureCoordinates, GenerationAndTransform) {
  PipelineState s = DefaultPipelineState(true, 640, 480);
  const D3DMeshVertex v{0, 0, 0, 0.3f, -0.4f, 0.5f, 0.8f, 0.2f};

  // Passed through; the texture matrix is ignored while the flags say DISABLE.
  s.texture0._31 = 0.25f;
  ShadedVertex o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 0.8f);
  EXPECT_FLOAT_EQ(o.tex[1], 0.2f);

  // COUNT2: (u, v, 1, 0) x M, so _31/_32 translate and _41/_42 do nothing.
  s.stage0[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2;
  s.texture0._41 = 7.0f;
  o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 1.05f);
  EXPECT_FLOAT_EQ(o.tex[1], 0.2f);

  // Only _32 = 1: (0.8, 0.2) goes to (0, 1).
  s.texture0 = D3DMATRIX{};
  s.texture0._32 = 1.0f;
  o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 0.0f);
  EXPECT_FLOAT_EQ(o.tex[1], 1.0f);

  // Camera-space normals, unnormalised: a world scale of 2 halves them.
  s.texture0 = IdentityMatrix();
  s.stage0[D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACENORMAL;
  o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 0.3f);
  EXPECT_FLOAT_EQ(o.tex[1], -0.4f);
  s.world._11 = s.world._22 = s.world._33 = 2.0f;
  o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 0.15f);
  EXPECT_FLOAT_EQ(o.tex[1], -0.2f);
  // With COUNT2 the fourth input component is 1, so _41/_42 translate generated coordinates.
  s.texture0._41 = 0.5f;
  o = Shade(s, v);
  EXPECT_FLOAT_EQ(o.tex[0], 0.65f);
}

}  // namespace
