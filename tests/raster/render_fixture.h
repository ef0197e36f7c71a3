// A small harness for drawing with a real device in tests: a 640x480 device of a chosen
// rasterizer, quads given in clip space (identity transforms) or object space, and pixel
// read-back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

struct DeviceOptions {
  D3DDEVTYPE type = D3DDEVTYPE_REF;
  D3DFORMAT backFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT depthFormat = D3DFMT_D24X8;
  bool depth = true;
  UINT width = 640, height = 480;
};

class RenderFixture {
 public:
  explicit RenderFixture(const DeviceOptions& options = {});
  ~RenderFixture();
  RenderFixture(const RenderFixture&) = delete;
  RenderFixture& operator=(const RenderFixture&) = delete;

  IDirect3DDevice8* device() const { return device_; }

  // A quad with corners (x0, y0) and (x1, y1) at depth z, drawn clockwise on screen (front
  // facing) unless `counterClockwise`. Normal (0, 0, -1), uv from (u0, v0) to (u1, v1).
  static std::vector<D3DMeshVertex> Quad(float x0, float y0, float x1, float y1, float z,
                                         float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  static std::vector<std::uint32_t> QuadIndices(bool counterClockwise = false);

  void Draw(const std::vector<D3DMeshVertex>& vertices, const std::vector<std::uint32_t>& indices);
  // Lighting off, culling off, identity transforms: geometry is given in clip space.
  void UseClipSpace();

  std::vector<std::uint32_t> Pixels() const;
  std::uint32_t Pixel(int x, int y) const;
  // A 1-level X8R8G8B8 (or A8R8G8B8) texture from 0xAARRGGBB texels.
  IDirect3DTexture8* MakeTexture(int width, int height, const std::vector<std::uint32_t>& texels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8);

 private:
  int width_;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::vector<IDirect3DTexture8*> textures_;
};

// Channel-wise distance of two 0x00RRGGBB colours.
int ColorDistance(std::uint32_t a, std::uint32_t b);

// Tests that run on both rasterizers: the reference (REF) and the fast one (HAL).
class DeviceTypeTest : public ::testing::TestWithParam<D3DDEVTYPE> {
 protected:
  DeviceOptions Options() const {
    DeviceOptions o;
    o.type = GetParam();
    return o;
  }
};
inline auto DeviceTypes() { return ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL); }
inline std::string DeviceTypeName(const ::testing::TestParamInfo<D3DDEVTYPE>& info) {
  return info.param == D3DDEVTYPE_REF ? "Reference" : "Fast";
}
