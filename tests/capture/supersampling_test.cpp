// Supersampling as the capture does it: a render at n times the size, averaged n x n, comes
// closer to the true coverage of a tilted edge than the render at 1x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tools/capture/frame_image.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr float kEdgeX0 = 20.3f, kSlope = 0.37f;  // white left of x = x0 + slope * y

// The picture of the tilted edge rendered at `scale`, averaged back to 64 x 48.
FrameImage RenderEdge(int scale) {
  D3DSetRenderScale(scale);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth, p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
  D3DSetRenderScale(1);
  FrameImage out;
  if (device == nullptr) {
    d3d->Release();
    return out;
  }
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  auto clip = [](float x, float y) {
    return D3DMeshVertex{x / (kWidth / 2.0f) - 1.0f, 1.0f - y / (kHeight / 2.0f), 0.5f, 0, 0, -1, 0, 0};
  };
  const float top = -16.0f, bottom = kHeight + 16.0f;
  const D3DMeshVertex v[] = {clip(-16, top), clip(kEdgeX0 + kSlope * top, top),
                             clip(kEdgeX0 + kSlope * bottom, bottom), clip(-16, bottom)};
  const std::uint32_t i[] = {0, 1, 2, 0, 2, 3};
  device->DrawMeshTriangles(v, 4, i, 2, nullptr, 0);
  FrameImage rendered{kWidth * scale, kHeight * scale, {}};
  D3DReadBackBuffer(device, rendered.pixels);
  device->Release();
  d3d->Release();
  if (scale == 1) return rendered;
  AverageBlocks(View(rendered), scale, out);
  return out;
}

// How much of pixel (x, y)'s square lies left of the edge, by fine numerical integration.
double Coverage(int x, int y) {
  constexpr int kSteps = 200;
  double covered = 0.0;
  for (int s = 0; s < kSteps; ++s) {
    const double row = y - 0.5 + (s + 0.5) / kSteps;
    covered += std::clamp(kEdgeX0 + kSlope * row - (x - 0.5), 0.0, 1.0);
  }
  return covered / kSteps;
}

// The summed difference between the picture's grey and the true coverage.
double EdgeError(const FrameImage& image) {
  double error = 0.0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double grey = ((image.pixels[static_cast<std::size_t>(y) * kWidth + x] >> 8) & 0xFF) / 255.0;
      error += std::fabs(grey - Coverage(x, y));
    }
  return error;
}

TEST(Supersampling, AveragedRendersFollowTheEdgeCloserThanOneSampleAPixel) {
  const FrameImage single = RenderEdge(1);
  ASSERT_EQ(single.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
  const double steps = EdgeError(single);
  // About a quarter of a grey level's range per pixel the edge crosses, 48 rows of them.
  EXPECT_GT(steps, 5.0);
  double previous = steps;
  for (int n : {2, 4}) {
    const FrameImage averaged = RenderEdge(n);
    ASSERT_EQ(averaged.width, kWidth);
    const double error = EdgeError(averaged);
    EXPECT_LT(error, previous * 0.7) << "ssaa " << n;
    previous = error;
  }
  EXPECT_LT(previous, steps / 3) << "ssaa 4 against one sample a pixel";
}

}  // namespace
