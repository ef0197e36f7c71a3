// The spinning shape through the call trace: the shell's generated texture coordinates and
// its restored states, the haze strength and the overlay's flash and fade.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

TEST(SpinningShapeScene, ShellHazeAndOverlay) {
  RunScript(SpinningShapeScene, {
      {0, 1750, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xA0FFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(f.Draws(), (Strings{"3d\\giga.x 0", "3d\\giga.x 0", "3d\\plane1x1.x 0",
                                       "3d\\plane1x1.x 0", "3d\\plane1x1.x 0"}));
         // The shell alone is drawn from camera-space normals, 2.5 times the solid's size,
         // without depth writes; both are undone before the haze.
         const int solid = f.Find("DrawSubset 3d\\giga.x");
         const int shell = f.Find("DrawSubset 3d\\giga.x", solid + 1);
         const int normals = f.Find("SetTextureStageState 0 TEXCOORDINDEX 0x10000");
         EXPECT_GT(normals, solid);
         EXPECT_LT(normals, shell);
         EXPECT_GT(f.Find("SetTextureStageState 0 TEXCOORDINDEX 0x0", shell), shell);
         EXPECT_GT(f.Find("SetRenderState ZWRITEENABLE 1", shell), shell);
         EXPECT_FLOAT_EQ(f.LastBefore("SetTransform WORLD", solid, 2)[k11], 1.5f);
         EXPECT_FLOAT_EQ(f.LastBefore("SetTransform WORLD", shell, 2)[k11], 3.75f);
       }},
      {850, 1800, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xA0FFFFFF, 0x00FFFFFF}));
       }},
      {100, 1881, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xA0FFFFFF, 0x00FFFFFF}));  // fade from 0
       }},
      {900, 1899, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xA0FFFFFF, 0xFFFFFFFF}));
       }},
  });
}

}  // namespace
