// The nested spheres through the call trace: the opening flash, the fade to white from its
// strict threshold, the six scales and the backdrop's scrolling.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

TEST(NestedGlowingSpheresScene, FlashWhiteoutAndNestedScales) {
  RunScript(NestedGlowingSpheresScene, {
      {0, 1300, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // opens on white
         Strings draws = {"3d\\a04.x 0"};
         draws.insert(draws.end(), 6, "3d\\pallo.x 0");
         draws.push_back("3d\\plane1x1.x 0");
         EXPECT_EQ(f.Draws(), draws);
         // Smallest first: the spin is 0, so each world is a pure scale.
         int draw = f.Find("DrawSubset 3d\\pallo.x");
         for (float scale : {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f}) {
           EXPECT_FLOAT_EQ(f.LastBefore("SetTransform WORLD", draw, 2)[k11], scale);
           draw = f.Find("DrawSubset 3d\\pallo.x", draw + 1);
         }
       }},
      {850, 1400, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the flash is gone
         // The backdrop scrolls v by spinX / 3, then the transform is reset.
         const int backdrop = f.Find("DrawSubset 3d\\a04.x");
         EXPECT_NEAR(f.LastBefore("SetTransform TEXTURE0", backdrop, 2)[k32],
                     850 * 0.00036f / 3.0f, 1e-5f);
         EXPECT_EQ(f.LastBefore("SetTransform TEXTURE0", f.Find("DrawSubset 3d\\pallo.x"), 2)[k32],
                   0.0f);
       }},
      {100, 1580, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // 1580 is not past 1580
       }},
      {100, 1581, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the fade starts from 0
       }},
      {100, 1582, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1DFFFFFF}));  // 29.99997 after 100 ms
       }},
      {1000, 1590, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // held at 255
         // States left for the next drawing: blending on, depth test off, white on stage 0.
         EXPECT_EQ(f.With("SetTexture 0").back(), "SetTexture 0 white.jpg");
         EXPECT_EQ(f.With("SetRenderState ZENABLE").back(), "SetRenderState ZENABLE 0");
       }},
  });
}

}  // namespace
