// The cyborg through the call trace: the four overlay phases and their chaining, the lights
// a frame behind, the figure's lift and the close-up camera of the second section.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

float FigureHeight(const FrameCalls& f) {
  return f.LastBefore("SetTransform WORLD", f.Find("DrawSubset 3d\\cyb.x"), 2)[k42];
}

std::vector<float> Eye(const FrameCalls& f) {
  // A look-at view's eye is where the view maps to the origin: for this rotation-only
  // view the eye's coordinates come back from the translation row.
  const std::vector<float> v = f.LastBefore("SetTransform VIEW", f.Find("DrawSubset"), 2);
  return {-(v[0] * v[12] + v[1] * v[13] + v[2] * v[14]),
          -(v[4] * v[12] + v[5] * v[13] + v[6] * v[14]),
          -(v[8] * v[12] + v[9] * v[13] + v[10] * v[14])};
}

TEST(CyborgUnderLightsScene, PhasesLightsLiftAndCloseUp) {
  RunScript(CyborgUnderLightsScene, {
      {0, 1600, [](const FrameCalls& f) {
         // The haze at 40/255, then the overlay at full strength.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(f.Draws(),
                   (Strings{"3d\\cyb.x 1", "3d\\cyb.x 2", "3d\\cyb.x 5", "3d\\cyb.x 6",
                            "3d\\cyb.x 11", "3d\\cyb.x 14", "3d\\cyb.x 15", "3d\\cyb.x 3",
                            "3d\\cyb.x 4", "3d\\cyb.x 7", "3d\\cyb.x 10", "3d\\cyb.x 8",
                            "3d\\cyb.x 9", "3d\\cyb.x 0", "3d\\cyb.x 12", "3d\\plane1x1.x 0",
                            "3d\\plane1x1.x 0", "3d\\plane1x1.x 0"}));
         // First frame: the spot lights still carry init's zero directions.
         for (int light : {2, 3})
           for (int i = 0; i < 3; ++i) EXPECT_EQ(LightRecord(f, light)[kLightDirection + i], 0.0f);
         EXPECT_EQ(f.With("LightEnable").front(), "LightEnable 0 0");
         EXPECT_EQ(FigureHeight(f), 0.0f);  // 160 - liftLevel
         const std::vector<float> eye = Eye(f);
         EXPECT_NEAR(eye[1], 100.0f, 1e-3f);
         EXPECT_NEAR(eye[2], -350.0f, 1e-3f);
       }},
      {1700, 1700, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0x00FFFFFF}));  // 0.15 per ms
         // The lights carry the first frame's directions: (-150, 0, 0) and its opposite.
         EXPECT_NEAR(LightRecord(f, 2)[kLightDirection], -150.0f, 1e-3f);
         EXPECT_NEAR(LightRecord(f, 3)[kLightDirection], 150.0f, 1e-3f);
         EXPECT_NEAR(FigureHeight(f), 17.0f, 0.02f);  // 1700 ms at 0.01
       }},
      {0, 1731, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0x00FFFFFF}));  // fade from 0
       }},
      {850, 1749, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0xFFFFFFFF}));
       }},
      {0, 1900, [](const FrameCalls& f) {
         // Close-up camera and the second flash in the section's first frame.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0xFFFFFFFF}));
         const std::vector<float> eye = Eye(f);
         EXPECT_LE(eye[2], -15.0f);
         EXPECT_GE(eye[2], -85.0f);
         EXPECT_NEAR(FigureHeight(f), 160.0f - 25.5f + 50.0f, 0.05f);
       }},
      {850, 2000, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0x7FFFFFFF}));  // 127.5 left
       }},
      {20000, 2231, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x28FFFFFF, 0x00FFFFFF}));  // last fade
         EXPECT_EQ(FigureHeight(f), 50.0f);  // the lift is held at 0
       }},
  });
}

}  // namespace
