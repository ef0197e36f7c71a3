// The speeder tunnel through the call trace: the flash stages and their strict thresholds,
// the lights a frame behind their craft, the craft's depth wrap, the camera phases.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

// Depth of craft 0: the translation of the world its rolling hull is drawn with.
float FirstCraftDepth(const FrameCalls& f) {
  return f.LastBefore("SetTransform WORLD", f.Find("DrawSubset 3d\\speeder.x 1"), 2)[k43];
}

float craftDepthAt640 = 0.0f;

TEST(SpeederTunnelScene, FlashStagesCraftAndLightsFollowSongPosAndUpdates) {
  RunScript(SpeederTunnelScene, {
      {0, 516, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // opens on white
         EXPECT_EQ(f.With("SetRenderState FOG"),
                   (Strings{"SetRenderState FOGENABLE 1", "SetRenderState FOGCOLOR 0x00FFFFFF",
                            "SetRenderState FOGTABLEMODE 3", "SetRenderState FOGSTART 0x43960000",
                            "SetRenderState FOGEND 0x447A0000"}));
         for (int i = 0; i < 4; ++i) {
           const std::vector<float> light = LightRecord(f, i);
           EXPECT_EQ(light[kLightPosition + 1], 20.0f);
           EXPECT_EQ(light[kLightPosition + 2], 400.0f + 500.0f * static_cast<float>(i));
         }
         // The eye sits on its target in the first frame: the view stays finite.
         for (float v : f.LastBefore("SetTransform VIEW", f.Find("DrawSubset"), 2))
           EXPECT_TRUE(std::isfinite(v));
         // The tube is drawn with the culling the previous drawing left.
         EXPECT_GT(f.Find("SetRenderState CULLMODE"), f.Find("DrawSubset 3d\\tube.x 0"));
         Strings draws = {"3d\\tube.x 0", "3d\\tube.x 0", "3d\\tube2.x 0"};
         for (int i = 0; i < 4; ++i)
           draws.insert(draws.end(), {"3d\\speeder.x 1", "3d\\speeder.x 2", "3d\\speeder.x 0"});
         draws.push_back("3d\\plane1x1.x 0");
         EXPECT_EQ(f.Draws(), draws);
       }},
      {850, 540, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // cleared after 850 ms
         // The lights carry the positions the first frame computed: 30 out at θ0 = 0 and
         // θ1 = 48, at their craft's depth.
         const std::vector<float> light0 = LightRecord(f, 0);
         EXPECT_NEAR(light0[kLightPosition + 0], 0.0f, 1e-5);
         EXPECT_NEAR(light0[kLightPosition + 1], 30.0f, 1e-5);
         EXPECT_EQ(light0[kLightPosition + 2], 400.0f);
         const std::vector<float> light1 = LightRecord(f, 1);
         EXPECT_NEAR(light1[kLightPosition + 0], -30.0f * std::sin(48.0f), 1e-4);
         EXPECT_NEAR(light1[kLightPosition + 1], 30.0f * std::cos(48.0f), 1e-4);
         EXPECT_EQ(light1[kLightPosition + 2], 900.0f);
       }},
      {100, 560, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // 560 is still stage 0
       }},
      {100, 561, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));  // the fade to white starts
       }},
      {100, 562, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1DFFFFFF}));  // 29.99997 after 100 ms
       }},
      {1000, 570, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));
       }},
      {3300, 575, [](const FrameCalls& f) {
         // 5450 ms at 0.3 take craft 0 from 400 to -1235; drawn wrapped, 1800 further on.
         EXPECT_NEAR(FirstCraftDepth(f), 565.0f, 0.01f);
       }},
      {0, 576, [](const FrameCalls& f) {
         // Its light was placed before the wrap, so it trails below -900 for one frame.
         EXPECT_NEAR(LightRecord(f, 0)[kLightPosition + 2], -1235.0f, 0.01f);
       }},
      {10, 640, [](const FrameCalls& f) {
         // Phase 1 from 631; 640 still shows stage 1, the fade held at 255.
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));
         const std::vector<float> view = f.LastBefore("SetTransform VIEW", f.Find("DrawSubset"), 2);
         EXPECT_NEAR(view[k33], 1.0f, 0.01f);  // looking down the tube towards (0, 0, 1000)
         craftDepthAt640 = FirstCraftDepth(f);
       }},
      {100, 641, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));  // stage 2 opens from white
         EXPECT_NEAR(craftDepthAt640 - FirstCraftDepth(f), 10.0f, 0.01f);  // 0.1 per ms
       }},
      {850, 650, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));
       }},
      {10, 761, [](const FrameCalls& f) {
         // One jump passes 680 and 760: the third segment opens from white.
         EXPECT_EQ(f.TextureFactors(), (Factors{0xFFFFFFFF}));
       }},
      {100, 762, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0xE0FFFFFF}));  // 224.9997 after 100 ms
       }},
  });
}

}  // namespace
