// The glowing sphere through the call trace: the light switching between the layers and
// the object, the glow shell's texture coordinates, the captions' marks and the flash.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

TEST(GlowingSphereScene, LightsShellCaptionsAndFlashFollowSongPosAndUpdates) {
  RunScript(GlowingSphereScene, {
      {0, 1035, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // opens on white
         EXPECT_EQ(f.Draws(), (Strings{"3d\\pallo.x 0", "3d\\pallo.x 0", "3d\\pallo.x 0",
                                       "3d\\pallo.x 0", "3d\\01.x 0", "3d\\01.x 0", "3d\\01.x 1",
                                       "3d\\plane1x1.x 0"}));
         // The orbiting light for the layers, the front and cyan lights for the object.
         EXPECT_EQ(f.With("LightEnable"),
                   (Strings{"LightEnable 0 0", "LightEnable 1 0", "LightEnable 2 1",
                            "LightEnable 0 1", "LightEnable 1 1", "LightEnable 2 0"}));
         EXPECT_LT(f.Find("LightEnable 2 1"), f.Find("DrawSubset 3d\\pallo.x"));
         EXPECT_LT(f.Find("LightEnable 2 0"), f.Find("DrawSubset 3d\\01.x"));
         // Lit with the positions init gave: the first frame has no earlier one.
         EXPECT_EQ(LightRecord(f, 1)[kLightPosition + 0], 4.0f);
         EXPECT_EQ(LightRecord(f, 2)[kLightPosition + 0], -50.0f);
         // Both cameras set the projection first, then the view.
         const int secondProjection = f.Find("SetTransform PROJECTION", f.Find("LightEnable 2 0"));
         EXPECT_LT(f.Find("SetTransform PROJECTION"), f.Find("SetTransform VIEW"));
         EXPECT_EQ(f.Find("SetTransform VIEW", secondProjection), secondProjection + 1);
         // Stage 0: modulate for the meshes, the camera-space normal for the shell only,
         // factor alpha for the captions, a round trip through modulate, then the overlay.
         EXPECT_EQ(f.With("SetTextureStageState"),
                   (Strings{"SetTextureStageState 0 COLOROP 4",
                            "SetTextureStageState 0 COLORARG2 0",
                            "SetTextureStageState 0 TEXCOORDINDEX 0x10000",
                            "SetTextureStageState 0 TEXCOORDINDEX 0x0",
                            "SetTextureStageState 0 COLOROP 14",
                            "SetTextureStageState 0 COLORARG2 19",
                            "SetTextureStageState 0 COLOROP 4",
                            "SetTextureStageState 0 COLORARG2 0",
                            "SetTextureStageState 0 COLOROP 14",
                            "SetTextureStageState 0 COLORARG2 19",
                            "SetTextureStageState 0 COLOROP 4",
                            "SetTextureStageState 0 COLORARG2 0"}));
         const int shell = f.Find("DrawSubset 3d\\01.x 0", f.Find("DrawSubset 3d\\01.x 0") + 1);
         EXPECT_LT(f.Find("SetTextureStageState 0 TEXCOORDINDEX 0x10000"), shell);
         EXPECT_GT(f.Find("SetTextureStageState 0 TEXCOORDINDEX 0x0"), shell);
       }},
      {850, 1101, [](const FrameCalls& f) {
         // Caption 0 starts at 0; the flash has cleared after 850 ms.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF, 0x00FFFFFF}));
         EXPECT_EQ(f.With("SetTexture 0 dmg"), (Strings{"SetTexture 0 dmg2.jpg"}));
       }},
      {1000, 1125, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x63FFFFFF, 0x00FFFFFF}));  // 99.999
       }},
      {10, 1251, [](const FrameCalls& f) {
         // Caption 0 has ended; caption 1 is started and ended by one jump, never drawn.
         EXPECT_EQ(f.Find("DrawSubset 3d\\plane4x1.x"), -1);
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));
       }},
      {100, 1281, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the fade to white starts
       }},
      {100, 1282, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1DFFFFFF}));
       }},
      {850, 1290, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));
         EXPECT_EQ(f.Find("DrawSubset 3d\\plane4x1.x"), -1);  // the captions stay ended
       }},
  });
}

}  // namespace
