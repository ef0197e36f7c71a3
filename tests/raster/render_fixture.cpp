/*
 * Owns one device for a test and the objects drawn with it. The constructor creates the Direct3D
 * object and a device from DeviceOptions, then clears the target to black. Quad and QuadIndices
 * build four vertices and their two triangles, and Draw submits them in one call. Pixels and Pixel
 * read the back buffer again on every call. Textures from MakeTexture stay alive until the
 * destructor releases them.
 */
#include "tests/raster/render_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// width_ is the row length Pixel uses to index the read-back vector.
RenderFixture::RenderFixture(const DeviceOptions& o) : width_(static_cast<int>(o.width)) {
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  EXPECT_NE(d3d_, nullptr);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = o.width;
  p.BackBufferHeight = o.height;
  p.BackBufferFormat = o.backFormat;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = FALSE;
  p.EnableAutoDepthStencil = o.depth ? TRUE : FALSE;
  p.AutoDepthStencilFormat = o.depthFormat;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, o.type, nullptr,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
  // Black target and depth 1.0 give every test the same start, so a count of non-black pixels
  // begins at zero.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | (o.depth ? D3DCLEAR_ZBUFFER : 0u), 0, 1.0f, 0);
}

// Textures go first, then the device, then the Direct3D object that created it.
RenderFixture::~RenderFixture() {
  for (IDirect3DTexture8* t : textures_) t->Release();
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
}

std::vector<D3DMeshVertex> RenderFixture::Quad(float x0, float y0, float x1, float y1, float z,
                                               float u0, float v0, float u1, float v1) {
  return {{x0, y0, z, 0, 0, -1, u0, v0},
          {x1, y0, z, 0, 0, -1, u1, v0},
          {x1, y1, z, 0, 0, -1, u1, v1},
          {x0, y1, z, 0, 0, -1, u0, v1}};
}

std::vector<std::uint32_t> RenderFixture::QuadIndices(bool counterClockwise) {
  // With y up (clip or view space), 0 -> 1 -> 2 runs along the bottom then up the right
  // side when y0 < y1, which is counter-clockwise on screen; reversed it is clockwise.
  if (counterClockwise) return {0, 1, 2, 0, 2, 3};
  return {0, 2, 1, 0, 3, 2};
}

void RenderFixture::Draw(const std::vector<D3DMeshVertex>& v, const std::vector<std::uint32_t>& i) {
  // The triangle count is i.size() / 3, so any one or two trailing indices are ignored; a failing
  // ASSERT leaves only Draw, not the test.
  ASSERT_EQ(device_->DrawMeshTriangles(v.data(), static_cast<UINT>(v.size()), i.data(),
                                       static_cast<UINT>(i.size() / 3), nullptr, 0),
            D3D_OK);
}

void RenderFixture::UseClipSpace() {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

std::vector<std::uint32_t> RenderFixture::Pixels() const {
  std::vector<std::uint32_t> pixels;
  EXPECT_TRUE(D3DReadBackBuffer(device_, pixels));
  return pixels;
}

std::uint32_t RenderFixture::Pixel(int x, int y) const {
  std::vector<std::uint32_t> pixels = Pixels();
  // For example, (320, 240) on a 640-wide target reads entry 240 * 640 + 320 = 153920. The top
  // byte is masked off so that results compare as 0x00RRGGBB, and at() throws when the point is
  // outside.
  return pixels.at(static_cast<std::size_t>(y) * width_ + x) & 0xFFFFFFu;
}

IDirect3DTexture8* RenderFixture::MakeTexture(int width, int height,
                                              const std::vector<std::uint32_t>& texels,
                                              D3DFORMAT format) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Each row copies width * 4 bytes from row-major texels but advances by locked.Pitch, which may
  // be wider than the row.
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                &texels[static_cast<std::size_t>(y) * width], width * 4);
  t->UnlockRect(0);
  textures_.push_back(t);
  return t;
}

// Takes the largest absolute difference of the three low bytes and ignores alpha: 0x227722 against
// 0x217823 gives 1.
int ColorDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}
