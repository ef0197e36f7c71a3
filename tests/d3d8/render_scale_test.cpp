// Rendering at a scale: the caller keeps seeing the size it asked for, what counts in
// pixels grows, and the picture is a real render at the larger size, not an enlargement.
// And frames drawn for their calls only: skipped drawing keeps the state, not the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/trace.h"

namespace {

constexpr UINT kWidth = 64, kHeight = 48;

class ScaledDevice {
 public:
  explicit ScaledDevice(int scale) {
    D3DSetRenderScale(scale);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth, p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24X8;
    result_ = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_);
    params_ = p;
    D3DSetRenderScale(1);
  }
  ~ScaledDevice() {
    if (device_) device_->Release();
    d3d_->Release();
  }
  IDirect3DDevice8* operator->() const { return device_; }
  IDirect3DDevice8* get() const { return device_; }
  HRESULT result() const { return result_; }
  const D3DPRESENT_PARAMETERS& params() const { return params_; }

  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(D3DReadBackBuffer(device_, pixels));
    return pixels;
  }

  // White left of the line x = x0 + slope * y (in the caller's pixels), black elsewhere:
  // a quad in clip space reaching past the left, top and bottom borders.
  void DrawTiltedEdge(float x0, float slope) {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    auto clip = [](float x, float y) {
      return D3DMeshVertex{x / (kWidth / 2.0f) - 1.0f, 1.0f - y / (kHeight / 2.0f), 0.5f, 0, 0, -1, 0, 0};
    };
    const float top = -16.0f, bottom = kHeight + 16.0f;
    const std::vector<D3DMeshVertex> v = {clip(-16, top), clip(x0 + slope * top, top),
                                          clip(x0 + slope * bottom, bottom), clip(-16, bottom)};
    const std::vector<std::uint32_t> i = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device_->DrawMeshTriangles(v.data(), 4, i.data(), 2, nullptr, 0), D3D_OK);
  }

 private:
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  HRESULT result_ = D3D_OK;
  D3DPRESENT_PARAMETERS params_{};
};

TEST(RenderScale, TheCallerSeesItsOwnSizeWhileTheTargetGrows) {
  ScaledDevice d(3);
  ASSERT_EQ(d.result(), D3D_OK);
  EXPECT_EQ(d.params().BackBufferWidth, kWidth);
  EXPECT_EQ(d.params().BackBufferHeight, kHeight);
  D3DVIEWPORT8 vp{};
  ASSERT_EQ(d->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, kWidth);
  EXPECT_EQ(vp.Height, kHeight);
  EXPECT_EQ(d.Pixels().size(), 9u * kWidth * kHeight);

  // Viewports are checked against the caller's size.
  const D3DVIEWPORT8 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  const D3DVIEWPORT8 wider{0, 0, kWidth + 1, kHeight, 0.0f, 1.0f};
  EXPECT_EQ(d->SetViewport(&whole), D3D_OK);
  EXPECT_EQ(d->SetViewport(&wider), D3DERR_INVALIDCALL);

  // A cleared rectangle and a viewport clear both land at three times their coordinates.
  const D3DRECT rect{10, 4, 12, 5};
  ASSERT_EQ(d->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FF0000u, 1.0f, 0), D3D_OK);
  const D3DVIEWPORT8 corner{60, 40, 4, 8, 0.0f, 1.0f};
  ASSERT_EQ(d->SetViewport(&corner), D3D_OK);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FFu, 1.0f, 0), D3D_OK);
  const std::vector<std::uint32_t> px = d.Pixels();
  const int w = 3 * kWidth;
  int red = 0, blue = 0;
  for (int y = 0; y < 3 * static_cast<int>(kHeight); ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu;
      const bool inRect = x >= 30 && x < 36 && y >= 12 && y < 15;
      const bool inCorner = x >= 180 && y >= 120;
      EXPECT_EQ(p, inRect ? 0xFF0000u : (inCorner ? 0x0000FFu : 0u)) << x << "," << y;
      red += p == 0xFF0000u, blue += p == 0x0000FFu;
      if (testing::Test::HasFailure()) return;
    }
  EXPECT_EQ(red, 6 * 3);
  EXPECT_EQ(blue, 12 * 24);
}

TEST(RenderScale, PresentGetsTheGrownBufferAndSourceRectangle) {
  struct Seen {
    int width = 0, height = 0;
    RECT src{};
  } seen;
  D3DSetPresentHandler(
      [](HWND, const std::uint32_t*, int width, int height, const RECT* src, const RECT*, bool,
         void* user) {
        auto* s = static_cast<Seen*>(user);
        s->width = width, s->height = height;
        if (src) s->src = *src;
      },
      &seen);
  ScaledDevice d(2);
  const RECT band{0, 6, kWidth, 42};
  d->Present(&band, &band, nullptr, nullptr);
  D3DSetPresentHandler(nullptr, nullptr);
  EXPECT_EQ(seen.width, 2 * static_cast<int>(kWidth));
  EXPECT_EQ(seen.height, 2 * static_cast<int>(kHeight));
  EXPECT_EQ(seen.src.top, 12);
  EXPECT_EQ(seen.src.right, 2 * static_cast<LONG>(kWidth));
  EXPECT_EQ(seen.src.bottom, 84);
}

TEST(RenderScale, TheTraceIsTheSameAtEveryScale) {
  std::string traces[2];
  const int scales[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    ScaledDevice d(scales[k]);
    ASSERT_TRUE(D3DTraceStartMemory(d.get()));
    const D3DVIEWPORT8 band{0, 6, kWidth, 36, 0.0f, 1.0f};
    d->SetViewport(&band);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    d.DrawTiltedEdge(20.0f, 0.3f);
    d->Present(nullptr, nullptr, nullptr, nullptr);
    traces[k] = D3DTraceStop(d.get());
  }
  EXPECT_EQ(traces[0], traces[1]);
}

TEST(RenderScale, AnEdgeIsSharpAtTheRenderedSize) {
  // Pixel centres sit on whole coordinates, so at scale k the line x = x0 + s * y of the
  // caller's pixels is x = k * x0 + s * y in the target's. A real render covers, in every
  // target row, the pixels up to that line; an enlargement of the 1x picture would be off
  // by up to k - 1 pixels on most rows.
  const float x0 = 20.3f, slope = 0.37f;
  for (int k : {1, 3}) {
    ScaledDevice d(k);
    ASSERT_EQ(d.result(), D3D_OK);
    d.DrawTiltedEdge(x0, slope);
    const std::vector<std::uint32_t> px = d.Pixels();
    const int w = k * static_cast<int>(kWidth), h = k * static_cast<int>(kHeight);
    for (int y = 0; y < h; ++y) {
      int covered = 0;
      while (covered < w && (px[static_cast<std::size_t>(y) * w + covered] & 0xFF00u) != 0) ++covered;
      const double edge = k * x0 + slope * y;
      EXPECT_NEAR(covered, std::floor(edge) + 1, 1.0) << "scale " << k << " row " << y;
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(RenderScale, TooLargeARenderIsRefused) {
  ScaledDevice d(16);  // fine: 1024 x 768
  EXPECT_EQ(d.result(), D3D_OK);
  D3DSetRenderScale(16);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 1025, p.BackBufferHeight = 768;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &p, &device),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device, nullptr);
  d3d->Release();
  D3DSetRenderScale(1);
}

TEST(SkipDrawing, CallsKeepTheirStateButChangeNoPixel) {
  ScaledDevice d(2);
  D3DSkipDrawing(d.get(), true);
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000u, 1.0f, 0), D3D_OK);
  d.DrawTiltedEdge(20.0f, 0.3f);  // draws white
  const D3DVIEWPORT8 band{0, 6, kWidth, 36, 0.0f, 1.0f};
  EXPECT_EQ(d->SetViewport(&band), D3D_OK);
  for (std::uint32_t p : d.Pixels()) ASSERT_EQ(p, 0u);
  DWORD lighting = TRUE;
  d->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
  D3DSkipDrawing(d.get(), false);
  d.DrawTiltedEdge(20.0f, 0.3f);
  const std::vector<std::uint32_t> px = d.Pixels();
  EXPECT_EQ(px[static_cast<std::size_t>(20) * 2 * kWidth] & 0xFFFFFFu, 0xFFFFFFu);  // row 20, column 0
}

}  // namespace
