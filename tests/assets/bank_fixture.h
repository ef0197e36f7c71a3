// Each bank test runs on a fresh headless device and leaves the banks, the loading
// screen's slots and the matrix stack empty behind it.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "platform/d3dx8/d3dx8.h"
#include "tests/assets/headless_device.h"

class BankTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device_.ok()); }
  void TearDown() override {
    ReleaseMeshBank();
    ReleaseTextureBank();
    ReleaseLoadingScreen();
  }

  // The top-left texel of a texture as 0x00RRGGBB.
  static std::uint32_t Texel(IDirect3DTexture8* texture) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0xFFFFFFFFu;
    const std::uint32_t texel = *static_cast<const std::uint32_t*>(locked.pBits) & 0xFFFFFFu;
    texture->UnlockRect(0);
    return texel;
  }

  // Whether two colours differ by at most `tolerance` in every channel.
  static bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
      if (d > tolerance || d < -tolerance) return false;
    }
    return true;
  }

  HeadlessDevice device_;
};
