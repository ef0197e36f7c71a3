// The rotating source through the call trace: the lights the tunnel leaves switched off,
// the parts drawn in their order and culling, the camera phases and the flash stages.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

// The y component of the direction the camera looks in.
float LookDirectionY(const FrameCalls& f) {
  return f.LastBefore("SetTransform VIEW", f.Find("DrawSubset"), 2)[k23];
}

TEST(RotatingSourceScene, LightsPartsCameraAndFlashStagesFollowSongPos) {
  RunScript(RotatingSourceScene, {
      {0, 580, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // opens on white
         // The tunnel's four lights go off first; then the directional record is handed
         // over but stays off, and the point light at the centre goes on.
         const int off = f.Find("LightEnable 4 0");
         ASSERT_GE(off, 0);
         EXPECT_EQ(f.lines[static_cast<std::size_t>(off) + 1].rfind("SetLight 0 3 ", 0), 0u);
         EXPECT_EQ(f.lines[static_cast<std::size_t>(off) + 3].rfind("SetLight 1 1 ", 0), 0u);
         EXPECT_EQ(f.With("LightEnable"),
                   (Strings{"LightEnable 0 0", "LightEnable 1 0", "LightEnable 2 0",
                            "LightEnable 3 0", "LightEnable 4 0", "LightEnable 0 0",
                            "LightEnable 1 1"}));
         Strings draws = {"3d\\tube.x 0"};
         for (int subset : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 18, 19, 17})
           draws.push_back("3d\\psource.x " + std::to_string(subset));
         draws.push_back("3d\\plane1x1.x 0");
         EXPECT_EQ(f.Draws(), draws);
         EXPECT_EQ(f.With("SetRenderState CULLMODE"),
                   (Strings{"SetRenderState CULLMODE 1", "SetRenderState CULLMODE 3",
                            "SetRenderState CULLMODE 1", "SetRenderState CULLMODE 3",
                            "SetRenderState CULLMODE 1", "SetRenderState CULLMODE 3",
                            "SetRenderState CULLMODE 1"}));
         EXPECT_LT(LookDirectionY(f), -0.9f);  // from above
       }},
      {850, 621, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the fade to white starts
       }},
      {1000, 700, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // 700 still shows stage 1
         EXPECT_GT(LookDirectionY(f), 0.9f);  // phase 1 from 691: from below
       }},
      {1, 701, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // opens from white again
       }},
      {100, 702, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xE0FFFFFF}));
       }},
      {2000, 850, [](const FrameCalls& f) {
         // 741 passed during the jump: fading to white from 0; 850 is not yet stage 4.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));
         EXPECT_GT(LookDirectionY(f), -0.9f);  // phase 2 swings around the model
       }},
      {1, 851, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));
       }},
      {100, 1016, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the last fade to white
       }},
  });
}

}  // namespace
