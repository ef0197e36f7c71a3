// The spotlit model through the call trace: the orbit light a frame behind, the planes'
// fixed strength whatever the fades, and the overlay's flash and fade.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

TEST(SpotlitModelScene, OrbitLightPlanesAndOverlay) {
  RunScript(SpotlitModelScene, {
      {0, 2250, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x82FFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(f.Draws(), (Strings{"3d\\031.x 0", "3d\\032.x 0", "3d\\plane.x 0",
                                       "3d\\plane.x 0", "3d\\plane1x1.x 0"}));
         // The glow layer reuses the model's world matrix: no world between the two draws.
         const int model = f.Find("DrawSubset 3d\\031.x");
         const int glow = f.Find("DrawSubset 3d\\032.x");
         EXPECT_GT(f.Find("SetTransform WORLD", model), glow);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(LightRecord(f, 1)[kLightPosition + i], 0.0f);
         EXPECT_EQ(f.With("LightEnable 1").front(), "LightEnable 1 0");
       }},
      {1000, 2300, [](const FrameCalls& f) {
         // Placed by the first frame, before anything turned.
         EXPECT_NEAR(LightRecord(f, 1)[kLightPosition + 0], 300.0f, 1e-3f);
         EXPECT_EQ(f.TextureFactors(), (Factors{0x82FFFFFF, 0x00FFFFFF}));
       }},
      {100, 2381, [](const FrameCalls& f) {
         // (300, 0, 0) turned by Ry(5 * swing) in the frame before, after 1000 ms.
         const float angle = 5.0f * (1000 * 0.00024f);
         const std::vector<float> light = LightRecord(f, 1);
         EXPECT_NEAR(light[kLightPosition + 0], 300.0f * std::cos(angle), 0.05f);
         EXPECT_NEAR(light[kLightPosition + 2], -300.0f * std::sin(angle), 0.05f);
         EXPECT_EQ(f.TextureFactors(), (Factors{0x82FFFFFF, 0x00FFFFFF}));  // fade from 0
       }},
      {1000, 2399, [](const FrameCalls& f) {
         // The planes keep 130/255 while the overlay is full.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x82FFFFFF, 0xFFFFFFFF}));
       }},
  });
}

}  // namespace
