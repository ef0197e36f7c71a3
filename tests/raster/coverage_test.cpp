// Which pixels a triangle covers: integer pixel centres, the top-left rule, culling,
// clipping at the near and far planes, the viewport and hostile vertices.
#include <cmath>
#include <limits>

#include "tests/raster/render_fixture.h"

namespace {

using Coverage = DeviceTypeTest;

constexpr std::uint32_t kWhite = 0xFFFFFF;

// Counts white pixels and returns their bounding box.
struct CoveredArea {
  int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};
CoveredArea Measure(const std::vector<std::uint32_t>& pixels, int width = 640) {
  CoveredArea c;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if ((pixels[i] & 0xFFFFFF) == 0) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    ++c.count;
    c.minX = std::min(c.minX, x), c.maxX = std::max(c.maxX, x);
    c.minY = std::min(c.minY, y), c.maxY = std::max(c.maxY, y);
  }
  return c;
}

TEST_P(Coverage, FullViewportQuadCoversExactlyTheLetterboxBand) {
  RenderFixture f(Options());
  f.UseClipSpace();
  const D3DVIEWPORT8 band{0, 60, 640, 360, 0.0f, 1.0f};
  ASSERT_EQ(f.device()->SetViewport(&band), D3D_OK);
  f.Draw(RenderFixture::Quad(-1, -1, 1, 1, 0.5f), RenderFixture::QuadIndices());
  const CoveredArea c = Measure(f.Pixels());
  EXPECT_EQ(c.count, 640 * 360);
  EXPECT_EQ(c.minX, 0);
  EXPECT_EQ(c.maxX, 639);
  EXPECT_EQ(c.minY, 60);
  EXPECT_EQ(c.maxY, 419);
}

TEST_P(Coverage, PixelCentresAreIntegerPoints) {
  // Screen corners (0,0)-(4,4) cover pixel centres 0..3 in both axes.
  RenderFixture f(Options());
  f.UseClipSpace();
  const float x1 = -1.0f + 4.0f / 320.0f, y0 = 1.0f - 4.0f / 240.0f;
  f.Draw(RenderFixture::Quad(-1, y0, x1, 1, 0.5f), RenderFixture::QuadIndices());
  const CoveredArea c = Measure(f.Pixels());
  EXPECT_EQ(c.count, 16);
  EXPECT_EQ(c.maxX, 3);
  EXPECT_EQ(c.maxY, 3);
}

TEST_P(Coverage, TrianglesSharingAnEdgeNeverBothDrawIt) {
  // Additive blending shows any pixel drawn twice as brighter: a fan of thin triangles
  // around a centre, each adding 0x40, must leave every pixel at 0 or exactly 0x40.
  RenderFixture f(Options());
  f.UseClipSpace();
  f.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  f.device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  f.device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  f.device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  f.device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  f.device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  f.device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF404040);
  std::vector<D3DMeshVertex> v{{0.013f, -0.021f, 0.5f, 0, 0, -1, 0, 0}};
  const int spokes = 37;
  for (int i = 0; i <= spokes; ++i) {
    const float a = 6.2831853f * i / spokes;
    v.push_back({0.013f + 0.7f * std::cos(a), -0.021f + 0.9f * std::sin(a), 0.5f, 0, 0, -1, 0, 0});
  }
  std::vector<std::uint32_t> idx;
  for (std::uint32_t i = 1; i <= spokes; ++i) idx.insert(idx.end(), {0, i, i + 1});
  f.Draw(v, idx);
  int covered = 0;
  for (std::uint32_t p : f.Pixels()) {
    p &= 0xFFFFFF;
    ASSERT_TRUE(p == 0 || p == 0x404040) << std::hex << p;
    covered += p != 0;
  }
  EXPECT_GT(covered, 50000);
}

TEST_P(Coverage, CullModesRemoveTheMatchingWinding) {
  struct Case {
    DWORD cull;
    bool counterClockwise;
    bool drawn;
  };
  const Case cases[] = {
      {D3DCULL_NONE, false, true}, {D3DCULL_NONE, true, true}, {D3DCULL_CCW, false, true},
      {D3DCULL_CCW, true, false},  {D3DCULL_CW, false, false}, {D3DCULL_CW, true, true},
  };
  for (const Case& c : cases) {
    RenderFixture f(Options());
    f.UseClipSpace();
    f.device()->SetRenderState(D3DRS_CULLMODE, c.cull);
    f.Draw(RenderFixture::Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f), RenderFixture::QuadIndices(c.counterClockwise));
    EXPECT_EQ(f.Pixel(320, 240) == kWhite, c.drawn) << "cull " << c.cull << " ccw " << c.counterClockwise;
  }
}

TEST_P(Coverage, NearAndFarPlanes) {
  // Geometry exactly on the near plane (clip z = 0) is drawn; beyond the far plane and in
  // front of the near plane it is not; a quad crossing the near plane is cut, not lost.
  struct Case {
    float z;
    bool drawn;
  };
  for (const Case& c : {Case{0.0f, true}, Case{1.0f, true}, Case{-1e-6f, false}, Case{1.0001f, false}}) {
    RenderFixture f(Options());
    f.UseClipSpace();
    f.device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    f.Draw(RenderFixture::Quad(-1, -1, 1, 1, c.z), RenderFixture::QuadIndices());
    EXPECT_EQ(Measure(f.Pixels()).count, c.drawn ? 640 * 480 : 0) << "z " << c.z;
  }

  RenderFixture f(Options());
  f.UseClipSpace();
  // z runs from -0.5 at the left to +0.5 at the right: the left half is cut away.
  std::vector<D3DMeshVertex> v = RenderFixture::Quad(-1, -1, 1, 1, 0);
  v[0].z = v[3].z = -0.5f;
  v[1].z = v[2].z = 0.5f;
  f.Draw(v, RenderFixture::QuadIndices());
  const CoveredArea c = Measure(f.Pixels());
  EXPECT_EQ(c.minX, 320);
  EXPECT_EQ(c.maxX, 639);
  EXPECT_EQ(c.count, 320 * 480);
}

TEST_P(Coverage, OverlayOnTheNearPlaneOfAPerspectiveProjection) {
  // The show's overlay: a quad at z 0.1 with near plane 0.1 under an identity view.
  RenderFixture f(Options());
  IDirect3DDevice8* d = f.device();
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  D3DMATRIX proj{};
  const float zn = 0.1f, zf = 100.0f;
  proj._11 = 0.75f, proj._22 = 1.0f;
  proj._33 = zf / (zf - zn), proj._34 = 1.0f, proj._43 = -zn * zf / (zf - zn);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  f.Draw(RenderFixture::Quad(-1, -1, 1, 1, 0.1f), RenderFixture::QuadIndices());
  EXPECT_EQ(Measure(f.Pixels()).count, 640 * 480);
}

TEST_P(Coverage, NonFiniteVerticesAndBadIndicesDropOnlyTheirTriangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf, 3e38f}) {
    RenderFixture f(Options());
    f.UseClipSpace();
    std::vector<D3DMeshVertex> v = RenderFixture::Quad(-1, -1, 1, 1, 0.5f);
    v.push_back({bad, 0, 0.5f, 0, 0, -1, 0, 0});
    v.push_back({0, bad, bad, 0, 0, -1, bad, 0});
    std::vector<std::uint32_t> idx = RenderFixture::QuadIndices();
    idx.insert(idx.end(), {0, 4, 1, 5, 4, 2, 0, 1, 99, 0xFFFFFFFFu, 1, 2});
    f.Draw(v, idx);
    EXPECT_EQ(Measure(f.Pixels()).count, 640 * 480);
  }
}

TEST_P(Coverage, NothingIsDrawnOutsideTheViewport) {
  RenderFixture f(Options());
  f.UseClipSpace();
  const D3DVIEWPORT8 vp{100, 50, 200, 100, 0.0f, 1.0f};
  f.device()->SetViewport(&vp);
  // Far larger than the volume: clipped at every side.
  f.Draw(RenderFixture::Quad(-50, -70, 90, 40, 0.5f), RenderFixture::QuadIndices());
  const CoveredArea c = Measure(f.Pixels());
  EXPECT_EQ(c.count, 200 * 100);
  EXPECT_EQ(c.minX, 100);
  EXPECT_EQ(c.maxX, 299);
  EXPECT_EQ(c.minY, 50);
  EXPECT_EQ(c.maxY, 149);
}

TEST_P(Coverage, DrawingPartOfAMeshEqualsDrawingThatPartAlone) {
  // A subset that uses a few vertices of a large mesh shades only those.
  std::vector<D3DMeshVertex> big;
  for (int i = 0; i < 50; ++i) big.push_back({0.01f * i, 0, 0.5f, 0, 0, -1, 0, 0});
  const std::vector<D3DMeshVertex> quad = RenderFixture::Quad(-0.7f, -0.4f, 0.6f, 0.8f, 0.3f, 0, 0, 3, 2);
  for (int i = 0; i < 4; ++i) big[10 + 7 * i] = quad[i];
  std::vector<std::uint32_t> idx = RenderFixture::QuadIndices();
  for (std::uint32_t& i : idx) i = 10 + 7 * i;

  std::vector<std::uint32_t> pictures[2];
  for (int part = 0; part < 2; ++part) {
    RenderFixture f(Options());
    IDirect3DDevice8* d = f.device();
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_POINT;
    l.Diffuse = {2, 1, 0.5f, 1};
    l.Position = {0, 0, -0.5f};
    l.Range = 10;
    l.Attenuation0 = 1;
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    d->SetMaterial(&m);
    if (part == 0) f.Draw(big, idx);
    else f.Draw(quad, RenderFixture::QuadIndices());
    pictures[part] = f.Pixels();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

INSTANTIATE_TEST_SUITE_P(BothRasterizers, Coverage, DeviceTypes(), DeviceTypeName);

}  // namespace
