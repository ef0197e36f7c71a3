// The spotlit sphere layers through the call trace: the one-frame lag of the light, its
// fade in and out, the two pictures' start, fade and end marks, and the late section.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Strings = std::vector<std::string>;

void ExpectLightLevel(const FrameCalls& frame, float diffuse, float specular) {
  const std::vector<float> light = LightRecord(frame, 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(light[kLightDiffuse + c], diffuse) << "diffuse channel " << c;
    EXPECT_FLOAT_EQ(light[kLightSpecular + c], specular) << "specular channel " << c;
  }
}

const Strings kLayers = {"3d\\pallo.x 0", "3d\\pallo.x 0", "3d\\pallo.x 0", "3d\\pallo.x 0"};

Strings LayersAnd(std::initializer_list<const char*> more) {
  Strings draws = kLayers;
  draws.insert(draws.end(), more.begin(), more.end());
  return draws;
}

TEST(SpotlitSphereLayersScene, LightAndPicturesFollowSongPosAndUpdates) {
  RunScript(SpotlitSphereLayersScene, {
      {0, 0, [](const FrameCalls& f) {
         // Nothing has moved yet: no scroll, no turn, the light as init left it.
         const std::vector<float> light = LightRecord(f, 0);
         EXPECT_EQ(light[kLightType], 2.0f);  // spot
         ExpectLightLevel(f, 1.0f, 1.0f);
         EXPECT_EQ(light[kLightDirection + 0], 0.0f);
         EXPECT_EQ(light[kLightDirection + 2], 0.0f);
         for (const std::string& line : f.With("SetTransform TEXTURE0"))
           EXPECT_EQ(NumbersOf(line, 2)[k32], 0.0f);
         EXPECT_EQ(f.Draws(), kLayers);
         EXPECT_TRUE(f.TextureFactors().empty());
         const Strings tail(f.lines.end() - 2, f.lines.end());
         EXPECT_EQ(tail, (Strings{"SetTextureStageState 0 COLOROP 4",
                                  "SetTextureStageState 0 COLORARG2 0"}));
       }},
      {1000, 40, [](const FrameCalls& f) {
         // Lit with what the first frame computed: level 0, swept to θ = 1 rad.
         ExpectLightLevel(f, 0.0f, 0.0f);
         const std::vector<float> light = LightRecord(f, 0);
         EXPECT_NEAR(light[kLightDirection + 0], std::cos(1.0f), 1e-6);
         EXPECT_NEAR(light[kLightDirection + 2], -std::sin(1.0f), 1e-6);
         EXPECT_EQ(f.Draws(), kLayers);  // SongPos 40 does not exceed the first start
       }},
      {1, 41, [](const FrameCalls& f) {
         ExpectLightLevel(f, 0.150000051f, 0.150000051f);
         EXPECT_EQ(f.Draws(), LayersAnd({"3d\\plane4x1.x 0"}));
         EXPECT_EQ(f.TextureFactors(), (std::vector<DWORD>{0x00FFFFFF}));
         EXPECT_EQ(f.With("SetTexture 0 ").back(), "SetTexture 0 dmg.jpg");
         // Layer 4 scrolls four times as fast as layer 1.
         const Strings scrolls = f.With("SetTransform TEXTURE0");
         const float first = NumbersOf(scrolls[0], 2)[k32];
         EXPECT_GT(first, 0.0f);
         EXPECT_NEAR(NumbersOf(scrolls[3], 2)[k32], 4.0f * first, 1e-6);
       }},
      {1000, 60, [](const FrameCalls& f) {
         // 1000 float32 steps of 0.1 make 99.999: alpha 99. The second picture starts at 0.
         EXPECT_EQ(f.TextureFactors(), (std::vector<DWORD>{0x63FFFFFF, 0x00FFFFFF}));
         EXPECT_EQ(f.Draws(), LayersAnd({"3d\\plane4x1.x 0", "3d\\plane4x1.x 0"}));
       }},
      {5000, 101, [](const FrameCalls& f) {
         // The first picture's fade-out starts from 255; the second is held at 255.
         EXPECT_EQ(f.TextureFactors(), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF}));
       }},
      {100, 161, [](const FrameCalls& f) {
         // The first picture is gone; the second starts its fade-out.
         EXPECT_EQ(f.Draws(), LayersAnd({"3d\\plane4x1.x 0"}));
         EXPECT_EQ(f.TextureFactors(), (std::vector<DWORD>{0xFFFFFFFF}));
         EXPECT_EQ(f.With("SetTexture 0 ").back(), "SetTexture 0 dmg2.jpg");
       }},
      {10, 180, [](const FrameCalls& f) {
         ExpectLightLevel(f, 1.0f, 1.0f);  // the fade-in level, held at 1
         EXPECT_EQ(f.Draws(), kLayers);
       }},
      {11000, 181, [](const FrameCalls& f) {
         ExpectLightLevel(f, 1.0f, 1.0f);  // the fade-out starts from 1 ...
       }},
      {1, 182, [](const FrameCalls& f) {
         ExpectLightLevel(f, 0.0f, 0.0f);  // ... and is held at 0 once below it
       }},
      {1, 2250, [](const FrameCalls& f) {
         // The late section: a white diffuse light, the specular left as the opening left
         // it, and only the layers.
         ExpectLightLevel(f, 1.0f, 0.0f);
         EXPECT_EQ(f.Draws(), kLayers);
       }},
  });
}

}  // namespace
