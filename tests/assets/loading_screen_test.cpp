// The loading screen: the picture, the letterbox viewport, the matrix stack and the device
// states the scenes inherit, and what happens when its picture is missing.
#include <vector>

#include "tests/assets/bank_fixture.h"
#include "tests/assets/show_folder.h"

namespace {

std::vector<std::uint32_t> BackBuffer() {
  std::vector<std::uint32_t> pixels;
  EXPECT_TRUE(D3DReadBackBuffer(Device, pixels));
  pixels.resize(640 * 480);
  return pixels;
}

std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y * 640 + x)] & 0xFFFFFFu;
}

DWORD StageState(D3DTEXTURESTAGESTATETYPE type) {
  DWORD value = 0;
  Device->GetTextureStageState(0, type, &value);
  return value;
}

DWORD RenderState(D3DRENDERSTATETYPE type) {
  DWORD value = 0;
  Device->GetRenderState(type, &value);
  return value;
}

using LoadingScreenTest = BankTest;

TEST_F(LoadingScreenTest, ShowsThePictureAndSetsTheStateTheShowInherits) {
  ShowFolder folder;
  EXPECT_TRUE(ShowLoadingScreen());

  D3DVIEWPORT8 viewport{};
  Device->GetViewport(&viewport);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Y, 60u);
  EXPECT_EQ(viewport.Width, 640u);
  EXPECT_EQ(viewport.Height, 360u);
  EXPECT_EQ(viewport.MinZ, 0.0f);
  EXPECT_EQ(viewport.MaxZ, 1.0f);

  EXPECT_EQ(StageState(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(StageState(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(StageState(D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
  EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));

  ASSERT_NE(LoadingTexture, nullptr);
  ASSERT_NE(MeshBank[MeshPlane4x1], nullptr);
  IDirect3DTexture8* bound = nullptr;
  Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, LoadingTexture);
  if (bound) bound->Release();

  // The first scene finds an identity on top of the shared stack.
  ASSERT_NE(MatrixStack, nullptr);
  const D3DXMATRIX* top = MatrixStack->GetTop();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(top->m[r][c], r == c ? 1.0f : 0.0f);

  // The card sits in the lower left of the band, at x 26..197, y 344..409 of the buffer.
  auto pixels = BackBuffer();
  EXPECT_TRUE(Near(Pixel(pixels, 110, 376), ShowFolder::ColourOf("loading.jpg"), 4));
  EXPECT_EQ(Pixel(pixels, 400, 200), 0u);
  EXPECT_EQ(Pixel(pixels, 110, 30), 0u);

  // A clear of the frame loop touches only the band, rows 60 to 419.
  Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  pixels = BackBuffer();
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(Pixel(pixels, x, 59), 0u);
    EXPECT_EQ(Pixel(pixels, x, 60), 0xFFFFFFu);
    EXPECT_EQ(Pixel(pixels, x, 419), 0xFFFFFFu);
    EXPECT_EQ(Pixel(pixels, x, 420), 0u);
  }
}

TEST_F(LoadingScreenTest, WithoutItsPictureTheScreenStaysBlackAndTheCardUnloaded) {
  ShowFolder folder({"loading.jpg"});
  EXPECT_TRUE(ShowLoadingScreen());  // only a missing matrix stack is a failure
  EXPECT_EQ(LoadingTexture, nullptr);
  EXPECT_EQ(MeshBank[MeshPlane4x1], nullptr);
  EXPECT_NE(MatrixStack, nullptr);
  const auto pixels = BackBuffer();
  for (std::uint32_t p : pixels) ASSERT_EQ(p & 0xFFFFFFu, 0u);
  EXPECT_EQ(StageState(D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
}

TEST_F(LoadingScreenTest, ReleaseEmptiesTheStackAndIsSafeTwice) {
  ShowFolder folder;
  ShowLoadingScreen();
  ReleaseLoadingScreen();
  EXPECT_EQ(MatrixStack, nullptr);
  ReleaseLoadingScreen();
  EXPECT_EQ(MatrixStack, nullptr);
}

}  // namespace
