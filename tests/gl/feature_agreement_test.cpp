// The GPU back end against the reference rasterizer, feature by feature: each case sets
// states and draws the same geometry on both devices, and the pictures must agree as the
// show's frames must (gl_show_frames_test.cpp): PSNR at least 45 dB and 99 % of pixels
// within 3 levels per channel. The GPU filters and interpolates with its own precision
// (llvmpipe: 8-bit filter weights, its own rounding of interpolated colours), so a few
// pixels along steep gradients may differ by a level or two; a wrong state shows as tens
// of levels over whole areas. On 16-bit targets the same tiny differences move a pixel
// across a rounding threshold of the 5-bit channels, a step of 8 or 9 levels: there the bound
// is one step of the target instead (and the PSNR 40 dB that a band of such steps gives).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/gl/gpu_pair.h"

namespace {

// Bounds for the 32-bit target; the test lowers the PSNR bound to 40 dB for 16-bit targets but
// keeps the 99 % share, counted there with a tolerance of 9 levels instead of 3.
constexpr double kMinPsnr = 45.0;
constexpr double kMinShareWithin3 = 0.99;

D3DMATRIX Perspective(float zn, float zf) {
  D3DMATRIX p{};
  p._11 = 0.75f, p._22 = 1.0f, p._33 = zf / (zf - zn), p._34 = 1.0f, p._43 = -zn * zf / (zf - zn);
  return p;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  // Row-vector convention: the offset lives in the fourth row.
  m._41 = x, m._42 = y, m._43 = z;
  return m;
}

// A bumpy n x n grid in object space from (-1, -1) to (1, 1), facing -z (towards the
// camera), with normals of the bumps and uv over most of [0, 2] (so that addressing matters, while
// no texel edge lies exactly on a column of vertices, where either side is right).
struct Mesh {
  std::vector<D3DMeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};
// Gives (n+1)^2 vertices in rows of n+1, with z bumps of at most 0.3. The normal (dzdx, dzdy, -1)
// is normalised, its entries being the derivatives of z: d/dx of 0.3 sin 3x is 0.9 cos 3x, d/dy of
// 0.3 cos 2y is -0.6 sin 2y. u goes from 0.03 at the left to 1.93 at the right, and v from 1.93 at
// the bottom row to 0.03 at the top.
Mesh BumpyGrid(int n) {
  Mesh m;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = -1.0f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
      const float z = 0.3f * std::sin(3.0f * x) * std::cos(2.0f * y);
      const float dzdx = 0.9f * std::cos(3.0f * x) * std::cos(2.0f * y);
      const float dzdy = -0.6f * std::sin(3.0f * x) * std::sin(2.0f * y);
      const float len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0f);
      m.vertices.push_back({x, y, z, dzdx / len, dzdy / len, -1.0f / len, 0.03f + 1.9f * i / n, 1.93f - 1.9f * j / n});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // a is vertex (i, j), b its right neighbour, c the one a row up, d diagonal; for n = 24,
      // cell (0, 0) becomes triangles 0, 25, 1 and 1, 25, 26.
      const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});  // clockwise on screen
    }
  return m;
}

// Texels form 4x4 squares alternating between a and b; the low six bits are flipped by (7x + 3y)
// mod 64, so texel x = 2, y = 1 lies in a b square and is b ^ 17. The top byte, alpha here, is
// never touched.
std::vector<std::uint32_t> Checker(int size, std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::uint32_t base = ((x / 4 + y / 4) % 2) ? a : b;
      // A gradient in each square so that filtering shows.
      t[static_cast<std::size_t>(y) * size + x] = base ^ static_cast<std::uint32_t>((x * 7 + y * 3) & 0x3F);
    }
  return t;
}

// The grid seen in perspective, lit or not, textured with a checker.
void DrawGrid(RenderFixture& f, bool textured = true) {
  IDirect3DDevice8* d = f.device();
  // The cast yields an lvalue of the temporary, whose address stays valid only until SetTransform
  // returns.
  d->SetTransform(D3DTS_PROJECTION, &static_cast<const D3DMATRIX&>(Perspective(0.5f, 50.0f)));
  // Moves the grid to depth 2.6, so its bumps span about 2.3 to 2.9.
  const D3DMATRIX world = Translation(0.0f, 0.0f, 2.6f);
  d->SetTransform(D3DTS_WORLD, &world);
  // Both colours have different alpha bytes, 0xC0 and 0x40, which the alpha-replicate case relies
  // on.
  if (textured) d->SetTexture(0, f.MakeTexture(32, 32, Checker(32, 0xC0E04020u, 0x402060E0u)));
  const Mesh m = BumpyGrid(24);
  f.Draw(m.vertices, m.indices);
}

// Sets a material with ambient and emissive parts, a global ambient, and one light of each type at
// indices 0, 2 and 5, leaving gaps in the light table. The point light's attenuation is 1/(0.2 +
// 0.5d + 0.3d²), which is exactly 1 at distance 1; the spot has a 0.4 rad inner and 1.0 rad outer
// cone.
void Lit(RenderFixture& f) {
  IDirect3DDevice8* d = f.device();
  D3DMATERIAL8 mat{};
  mat.Diffuse = {0.9f, 0.7f, 0.5f, 1.0f};
  mat.Ambient = {0.3f, 0.3f, 0.4f, 1.0f};
  mat.Emissive = {0.05f, 0.0f, 0.1f, 0.0f};
  d->SetMaterial(&mat);
  d->SetRenderState(D3DRS_AMBIENT, 0x00203040);
  D3DLIGHT8 dir{};
  dir.Type = D3DLIGHT_DIRECTIONAL;
  dir.Diffuse = {0.6f, 0.6f, 0.5f, 0.0f};
  dir.Direction = {0.4f, -0.3f, 1.0f};
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1.5f, 0.4f, 0.2f, 0.0f};
  point.Ambient = {0.1f, 0.0f, 0.0f, 0.0f};
  point.Position = {-0.6f, 0.5f, 1.5f};
  point.Range = 3.0f;
  point.Attenuation0 = 0.2f, point.Attenuation1 = 0.5f, point.Attenuation2 = 0.3f;
  D3DLIGHT8 spot{};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {0.2f, 1.0f, 1.2f, 0.0f};
  spot.Position = {0.5f, -0.4f, 0.5f};
  spot.Direction = {0.0f, 0.2f, 1.0f};
  spot.Range = 10.0f;
  spot.Attenuation0 = 1.0f;
  spot.Theta = 0.4f, spot.Phi = 1.0f, spot.Falloff = 1.0f;
  d->SetLight(0, &dir);
  d->SetLight(2, &point);
  d->SetLight(5, &spot);
  d->LightEnable(0, TRUE);
  d->LightEnable(2, TRUE);
  d->LightEnable(5, TRUE);
}

// The name labels the test and any failure images; the draw function is run identically on both
// devices.
struct FeatureCase {
  const char* name;
  D3DFORMAT format;
  std::function<void(RenderFixture&)> draw;
};

const FeatureCase kCases[] = {
    {"LitUntexturedWithThreeLightTypes", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       Lit(f);
       DrawGrid(f, false);
     }},
    {"LitTexturedModulate", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       Lit(f);
       DrawGrid(f);
     }},
    {"LitSpecularNormalised", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       Lit(f);
       D3DMATERIAL8 mat{};
       // Starts from the material and light 0 that Lit set and adds specular parts to both.
       f.device()->GetMaterial(&mat);
       mat.Specular = {1.0f, 1.0f, 0.8f, 0.0f};
       mat.Power = 12.0f;
       f.device()->SetMaterial(&mat);
       D3DLIGHT8 l{};
       f.device()->GetLight(0, &l);
       l.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
       f.device()->SetLight(0, &l);
       f.device()->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
       f.device()->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
       DrawGrid(f);
     }},
    {"LinearTableFogWithEyeDepth", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       d->SetRenderState(D3DRS_FOGENABLE, TRUE);
       d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
       // Float render states carry the float's bits in their DWORD. The grid's depths of 2.3 to
       // 2.9 lie inside 1.8 to 3.2, so fog varies across it: at 2.6 the factor is (3.2 - 2.6)/1.4
       // ≈ 0.43.
       d->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(1.8f));
       d->SetRenderState(D3DRS_FOGEND, D3DFloatBits(3.2f));
       d->SetRenderState(D3DRS_FOGCOLOR, 0x00305080);
       DrawGrid(f);
     }},
    {"Exp2TableFog", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       d->SetRenderState(D3DRS_FOGENABLE, TRUE);
       d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
       // Exp2 gives exp(-(0.45 z)²): at z = 2.6 that is exp(-1.369) ≈ 0.25, so most of the picture
       // is fog colour yet depth still shows.
       d->SetRenderState(D3DRS_FOGDENSITY, D3DFloatBits(0.45f));
       d->SetRenderState(D3DRS_FOGCOLOR, 0x00FFE0C0);
       DrawGrid(f);
     }},
    {"StageBlendFactorAlphaWithComplementedFactor", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       // The blend takes factor alpha 0x60 ≈ 0.376 of the first argument, the texture by default,
       // and 0.624 of the complemented factor, (0x5F, 0xCF, 0x8F).
       d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x60A03070);
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
       d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
       DrawGrid(f);
     }},
    {"StageAddAndAlphaReplicate", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       Lit(f);
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
       // ADDSIGNED adds the second argument and subtracts 0.5; the checker's alpha is 0xC0 or
       // 0x40, so squares shift by about +0.25 or -0.25 in every channel.
       d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
       DrawGrid(f);
     }},
    {"StageModulate2xLinearClamped", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       Lit(f);
       // Doubled products clamp at full level. u above 1, the right half of the grid, repeats the
       // edge texels, while v in [1, 1.93] runs mirrored.
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
       d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
       d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
       d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
       d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
       DrawGrid(f);
     }},
    {"CameraSpaceNormalTexgenWithTransform", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       // The camera-space normal becomes the texture coordinate through the stage matrix below, of
       // which COUNT2 keeps two outputs.
       d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
       d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
       D3DMATRIX t{};
       t._11 = 0.5f, t._22 = -0.5f, t._33 = 1.0f, t._44 = 1.0f, t._31 = 0.5f, t._32 = 0.5f;
       d->SetTransform(D3DTS_TEXTURE0, &t);
       DrawGrid(f);
     }},
    {"AdditiveAndAlphaBlendsOverAGrid", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       // The first grid is drawn opaque; the next two draws blend over it.
       DrawGrid(f);
       d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
       d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
       d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
       // ALWAYS lets the additive 8x8 grid show over the first one whatever its depth; the
       // alpha-blended grid later inherits this setting.
       d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
       const D3DMATRIX shifted = Translation(0.4f, 0.2f, 2.4f);
       d->SetTransform(D3DTS_WORLD, &shifted);
       const Mesh m = BumpyGrid(8);
       f.Draw(m.vertices, m.indices);
       d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
       d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
       d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
       d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
       // Factor alpha 0x80 ≈ 0.502 gives a nearly half-and-half mix of the white-alpha draw and
       // what lies beneath.
       d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
       const D3DMATRIX other = Translation(-0.5f, -0.3f, 2.2f);
       d->SetTransform(D3DTS_WORLD, &other);
       f.Draw(m.vertices, m.indices);
     }},
    {"DestColorAndInverseBlendsWithCulling", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       Lit(f);
       DrawGrid(f);
       d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
       // The result is source times destination plus destination times one minus source.
       d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
       d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
       d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);  // the grid is clockwise: culled
       const D3DMATRIX shifted = Translation(0.3f, 0.0f, 2.0f);
       d->SetTransform(D3DTS_WORLD, &shifted);
       const Mesh m = BumpyGrid(6);
       f.Draw(m.vertices, m.indices);
       d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);  // drawn
       f.Draw(m.vertices, m.indices);
     }},
    {"Lit16BitR5G6B5", D3DFMT_R5G6B5,
     [](RenderFixture& f) {
       Lit(f);
       DrawGrid(f);
     }},
    {"Blended16BitX1R5G5B5WithFog", D3DFMT_X1R5G5B5,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       Lit(f);
       d->SetRenderState(D3DRS_FOGENABLE, TRUE);
       d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
       d->SetRenderState(D3DRS_FOGDENSITY, D3DFloatBits(0.3f));
       d->SetRenderState(D3DRS_FOGCOLOR, 0x00204060);
       DrawGrid(f);
       d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
       d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
       d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
       const D3DMATRIX shifted = Translation(0.3f, 0.1f, 2.0f);
       d->SetTransform(D3DTS_WORLD, &shifted);
       const Mesh m = BumpyGrid(6);
       f.Draw(m.vertices, m.indices);
     }},
    {"ClearRectanglesInsideAViewport", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       const D3DVIEWPORT8 band{0, 60, 640, 360, 0.0f, 1.0f};
       // The band covers rows 60 to 420, so the clear without rectangles leaves the rest of the
       // target untouched.
       d->SetViewport(&band);
       d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
       // The rectangles reach past the target's corner, past the band, and one has right below
       // left, so each clipping case is compared between devices.
       const D3DRECT rects[] = {{-20, -20, 100, 100}, {300, 200, 310, 460}, {600, 400, 700, 500}, {50, 50, 40, 60}};
       d->Clear(4, rects, D3DCLEAR_TARGET, 0x00E0C0A0, 1.0f, 0);
       // Depth cleared to 0.5 in a strip: the grid behind it is hidden there.
       const D3DRECT strip{0, 200, 640, 260};
       d->Clear(1, &strip, D3DCLEAR_ZBUFFER, 0, 0.2f, 0);
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       DrawGrid(f);
     }},
    {"DepthTestOrdersOverlappingGrids", D3DFMT_X8R8G8B8,
     [](RenderFixture& f) {
       IDirect3DDevice8* d = f.device();
       Lit(f);
       DrawGrid(f);
       // With GREATER and depth writes off, the second grid shows only where it lies deeper than
       // what the first grid stored, and the first grid's depths stay the reference throughout.
       d->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
       d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
       const D3DMATRIX behind = Translation(0.2f, 0.2f, 2.7f);
       d->SetTransform(D3DTS_WORLD, &behind);
       const Mesh m = BumpyGrid(10);
       f.Draw(m.vertices, m.indices);
     }},
};

class FeatureAgreement : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureAgreement, GpuMatchesReference) {
  std::string why;
  if (!GpuAvailable(why)) GTEST_SKIP() << "no OpenGL 3.3 through EGL: " << why;
  DeviceOptions options;
  options.backFormat = GetParam().format;
  DevicePair pair(options);
  pair.Both(GetParam().draw);
  // Every format other than X8R8G8B8 counts as 16-bit, taking the 40 dB bound and a 9-level
  // tolerance, one 5-bit step.
  const bool sixteenBit = GetParam().format != D3DFMT_X8R8G8B8;
  const double minPsnr = sixteenBit ? 40.0 : kMinPsnr;
  const PictureDifference d = Compare(pair.reference.Pixels(), pair.gpu.Pixels(), sixteenBit ? 9 : 3);
  // Images are written before the expectations report the failure; 640 is the row width passed
  // with them.
  if (d.withinTolerance < kMinShareWithin3 || d.psnr < minPsnr)
    WriteFailedPair(GetParam().name, pair.reference.Pixels(), pair.gpu.Pixels(), 640);
  EXPECT_GE(d.psnr, minPsnr);
  EXPECT_GE(d.withinTolerance, kMinShareWithin3) << "largest difference " << d.largest;
}

// Each case becomes its own test, named by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, FeatureAgreement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
