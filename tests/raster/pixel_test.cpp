// The pixel pipeline through the device: stage-0 operations, the overlay fade, fog,
// filtering with wrap addressing, depth ordering and 16-bit targets.
#include <cmath>

#include "tests/raster/render_fixture.h"

namespace {

using Stage0 = DeviceTypeTest;
using Fog = DeviceTypeTest;
using Filtering = DeviceTypeTest;
using Depth = DeviceTypeTest;
using Targets = DeviceTypeTest;

// A quad filling the screen at clip depth z (identity transforms, lighting off).
void FullScreen(RenderFixture& f, float z = 0.5f, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  f.Draw(RenderFixture::Quad(-1, -1, 1, 1, z, u0, v1, u1, v0), RenderFixture::QuadIndices());
}

TEST_P(Stage0, OperationsMatchTheKnownColours) {
  // Texture 0x9900FF00, diffuse 0x55FF0000 (emissive red, material alpha 0x55 with
  // lighting on and no light), texture factor 0xDD333333.
  struct Case {
    DWORD op;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {D3DTOP_SELECTARG1, 0x00FF00},         {D3DTOP_SELECTARG2, 0x333333},
      {D3DTOP_MODULATE, 0x003300},           {D3DTOP_MODULATE2X, 0x006600},
      {D3DTOP_MODULATE4X, 0x00CC00},         {D3DTOP_ADD, 0x33FF33},
      {D3DTOP_SUBTRACT, 0x00CC00},           {D3DTOP_BLENDDIFFUSEALPHA, 0x227722},
      {D3DTOP_BLENDTEXTUREALPHA, 0x14AD14},  {D3DTOP_BLENDFACTORALPHA, 0x07E407},
      {D3DTOP_BLENDCURRENTALPHA, 0x227722},  {D3DTOP_LERP, 0x003333},
  };
  for (const Case& c : cases) {
    RenderFixture f(Options());
    IDirect3DDevice8* d = f.device();
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL8 m{};
    m.Emissive = {1, 0, 0, 0};
    m.Diffuse = {0, 0, 0, 0x55 / 255.0f};
    d->SetMaterial(&m);
    d->SetTexture(0, f.MakeTexture(1, 1, {0x9900FF00}));
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xDD333333);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    FullScreen(f);
    EXPECT_LE(ColorDistance(f.Pixel(320, 240), c.expected), 1)
        << "op " << c.op << " got " << std::hex << f.Pixel(320, 240);
  }
}

TEST_P(Stage0, NoTextureBoundReadsWhite) {
  RenderFixture f(Options());
  f.UseClipSpace();
  f.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  FullScreen(f);
  EXPECT_EQ(f.Pixel(10, 10), 0xFFFFFFu);
}

TEST_P(Stage0, OverlayFadeAddsTheFactorAlphaOfTheTexture) {
  // The show's flash: white texture, BLENDFACTORALPHA against a complemented white factor,
  // added ONE/ONE onto the frame.
  RenderFixture f(Options());
  f.UseClipSpace();
  IDirect3DDevice8* d = f.device();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00202020, 1.0f, 0);
  d->SetTexture(0, f.MakeTexture(1, 1, {0xFFFFFFFF}, D3DFMT_X8R8G8B8));
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  FullScreen(f);
  EXPECT_EQ(f.Pixel(0, 0), 0xA0A0A0u);
  EXPECT_EQ(f.Pixel(639, 479), 0xA0A0A0u);
  FullScreen(f);  // saturates rather than wrapping
  FullScreen(f);
  EXPECT_EQ(f.Pixel(320, 240), 0xFFFFFFu);
}

TEST_P(Fog, LinearTableFogAtKnownDepths) {
  // Perspective projection: fog by eye depth. Start 300, end 1000, white fog, a black unlit
  // quad at eye depth 650 -> f = 0.5 -> grey 0x80; at 300 unfogged, at 1000 all fog.
  for (const auto& [depth, expected] : {std::pair{650.0f, 0x808080u}, std::pair{300.0f, 0x000000u},
                                        std::pair{1000.0f, 0xFFFFFFu}, std::pair{50.0f, 0x000000u}}) {
    RenderFixture f(Options());
    IDirect3DDevice8* d = f.device();
    D3DMATERIAL8 black{};
    d->SetMaterial(&black);
    D3DMATRIX proj{};
    const float zn = 1.0f, zf = 2000.0f;
    proj._11 = 0.75f, proj._22 = 1.0f;
    proj._33 = zf / (zf - zn), proj._34 = 1.0f, proj._43 = -zn * zf / (zf - zn);
    d->SetTransform(D3DTS_PROJECTION, &proj);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(300.0f));
    d->SetRenderState(D3DRS_FOGEND, D3DFloatBits(1000.0f));
    f.Draw(RenderFixture::Quad(-depth, -depth, depth, depth, depth), RenderFixture::QuadIndices());
    EXPECT_EQ(f.Pixel(320, 240), expected) << "depth " << depth;
  }

  // Affine projection: fog by device depth in [0, 1]. z 0.25 with start 0, end 1 -> 0.75.
  RenderFixture f(Options());
  f.UseClipSpace();
  IDirect3DDevice8* d = f.device();
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  FullScreen(f, 0.25f);
  EXPECT_EQ(f.Pixel(320, 240), 0xBF4000u);
}

TEST_P(Filtering, BilinearWrapBlendsAcrossTheSeam) {
  // A 2x2 texture, red | blue on top. u runs 0..1 over the screen width, v stays on the
  // top row's centre. Pixel 0 samples u = 0: half red, half (wrapped) blue.
  RenderFixture f(Options());
  f.UseClipSpace();
  IDirect3DDevice8* d = f.device();
  d->SetTexture(0, f.MakeTexture(2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF}));
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  FullScreen(f, 0.5f, 0.0f, 0.25f, 1.0f, 0.25f);
  EXPECT_EQ(f.Pixel(0, 100), 0x800080u);    // the seam, wrapped
  EXPECT_EQ(f.Pixel(160, 100), 0xFF0000u);  // the red texel's centre
  EXPECT_EQ(f.Pixel(320, 100), 0x800080u);  // between the two texels
  EXPECT_EQ(f.Pixel(480, 100), 0x0000FFu);  // the blue texel's centre

  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  FullScreen(f, 0.5f, 0.0f, 0.25f, 1.0f, 0.25f);
  EXPECT_EQ(f.Pixel(319, 100), 0xFF0000u);
  EXPECT_EQ(f.Pixel(320, 100), 0x0000FFu);
}

TEST_P(Depth, TestOrderAndWriteSwitches) {
  auto draw = [](RenderFixture& f, float z, std::uint32_t color) {
    f.device()->SetRenderState(D3DRS_TEXTUREFACTOR, color);
    FullScreen(f, z);
  };
  auto setup = [](RenderFixture& f) {
    f.UseClipSpace();
    f.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  };
  {
    RenderFixture f(Options());
    setup(f);
    draw(f, 0.3f, 0xFF00FF00);
    draw(f, 0.6f, 0xFFFF0000);  // behind: hidden
    EXPECT_EQ(f.Pixel(320, 240), 0x00FF00u);
    draw(f, 0.3f, 0xFF0000FF);  // equal depth passes LESSEQUAL
    EXPECT_EQ(f.Pixel(320, 240), 0x0000FFu);
  }
  {
    RenderFixture f(Options());
    setup(f);
    f.device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    draw(f, 0.3f, 0xFF00FF00);
    draw(f, 0.6f, 0xFFFF0000);  // nothing was written: drawn
    EXPECT_EQ(f.Pixel(320, 240), 0xFF0000u);
  }
  {
    RenderFixture f(Options());
    setup(f);
    f.device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    draw(f, 0.3f, 0xFF00FF00);
    draw(f, 0.6f, 0xFFFF0000);
    f.device()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    draw(f, 0.9f, 0xFF0000FF);  // depth off wrote nothing, so the far quad passes
    EXPECT_EQ(f.Pixel(320, 240), 0x0000FFu);
  }
}

TEST_P(Targets, SixteenBitFormatsQuantiseWhatTheyStore) {
  struct Case {
    D3DFORMAT format;
    std::uint32_t grey80;  // what 0x808080 becomes
    std::uint32_t plus10;  // that plus 0x101010, quantised again
  };
  for (const Case c : {Case{D3DFMT_R5G6B5, 0x848284, 0x949294},
                       Case{D3DFMT_X1R5G5B5, 0x848484, 0x949494},
                       Case{D3DFMT_X8R8G8B8, 0x808080, 0x909090}}) {
    DeviceOptions o = Options();
    o.backFormat = c.format;
    o.depthFormat = D3DFMT_D16;
    RenderFixture f(o);
    f.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00808080, 1.0f, 0);
    EXPECT_EQ(f.Pixel(5, 5), c.grey80) << c.format;
    // Additive drawing starts from the quantised value and quantises again.
    f.UseClipSpace();
    f.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    f.device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    f.device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    f.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    f.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF101010);
    FullScreen(f);
    EXPECT_EQ(f.Pixel(5, 5), c.plus10) << c.format;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRasterizers, Stage0, DeviceTypes(), DeviceTypeName);
INSTANTIATE_TEST_SUITE_P(BothRasterizers, Fog, DeviceTypes(), DeviceTypeName);
INSTANTIATE_TEST_SUITE_P(BothRasterizers, Filtering, DeviceTypes(), DeviceTypeName);
INSTANTIATE_TEST_SUITE_P(BothRasterizers, Depth, DeviceTypes(), DeviceTypeName);
INSTANTIATE_TEST_SUITE_P(BothRasterizers, Targets, DeviceTypes(), DeviceTypeName);

}  // namespace
