// The closing carousel through the call trace: the overlay phases, the one-time jump of the
// second section, the overlay skipped from 3000, the dimming of carousel and lights, and
// the cards' start, half-way and end keys.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;
using Strings = std::vector<std::string>;

// Eye height of the main camera: the view's first SetTransform of the frame.
float EyeHeight(const FrameCalls& f) {
  const std::vector<float> v = NumbersOf(f.With("SetTransform VIEW").front(), 2);
  return -(v[4] * v[12] + v[5] * v[13] + v[6] * v[14]);
}

std::vector<std::string> CardTextures(const FrameCalls& f) {
  std::vector<std::string> textures;
  for (int draw = f.Find("DrawSubset 3d\\plane4x1.x"); draw >= 0;
       draw = f.Find("DrawSubset 3d\\plane4x1.x", draw + 1)) {
    for (int i = draw - 1; i >= 0; --i) {
      if (f.lines[static_cast<std::size_t>(i)].rfind("SetTexture 0 ", 0) == 0) {
        textures.push_back(f.lines[static_cast<std::size_t>(i)].substr(13));
        break;
      }
    }
  }
  return textures;
}

TEST(ClosingCarouselScene, FadesJumpDimmingAndCards) {
  RunScript(ClosingCarouselScene, {
      {0, 2400, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x46FFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(f.Draws(),
                   (Strings{"3d\\021.x 0", "3d\\022.x 0", "3d\\plane.x 0", "3d\\plane.x 0",
                            "3d\\plane.x 0", "3d\\plane.x 0", "3d\\pallo.x 0", "3d\\pallo.x 0",
                            "3d\\plane1x1.x 0"}));
         EXPECT_NEAR(EyeHeight(f), 10.0f * std::sin(1.26f), 1e-3f);
       }},
      {850, 2500, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x46FFFFFF, 0x00FFFFFF}));
       }},
      {0, 2581, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x46FFFFFF, 0x00FFFFFF}));  // fade from 0
       }},
      {850, 2599, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x46FFFFFF, 0xFFFFFFFF}));
       }},
      {500, 2800, [](const FrameCalls& f) {
         // The jump comes before anything is drawn, and the second section opens white.
         const float spinX = 1.26f + 2200 * 0.00036f + 234.0f;
         EXPECT_NEAR(EyeHeight(f), 10.0f * std::sin(spinX), 0.01f);
         EXPECT_EQ(f.TextureFactors(), (Factors{0x46FFFFFF, 0xFFFFFFFF}));
       }},
      {850, 3000, [](const FrameCalls& f) {
         // From 3000 the overlay's states are set but the plane is not drawn.
         EXPECT_EQ(f.Draws().back(), "3d\\pallo.x 0");
         EXPECT_EQ(f.With("SetTexture 0").back(), "SetTexture 0 white.jpg");
         EXPECT_FLOAT_EQ(NumbersOf(f.With("SetTransform WORLD").back(), 2)[k43], 0.1f);
       }},
      {100, 3101, [](const FrameCalls& f) {
         // The dimming starts at 70; the lights still shine with init's colours.
         EXPECT_EQ(f.TextureFactors().front(), 0x46FFFFFFu);
         EXPECT_EQ(LightRecord(f, 0)[kLightDiffuse], 1.0f);
       }},
      {1000, 3140, [](const FrameCalls& f) {
         // The colours the first dimming frame wrote: 70 / 70 is 1 in single precision.
         for (int light : {0, 1, 2}) EXPECT_EQ(LightRecord(f, light)[kLightDiffuse], 1.0f);
         const DWORD alpha = f.TextureFactors().front() >> 24;
         EXPECT_TRUE(alpha == 62 || alpha == 63) << alpha;  // 70 - 1000 * 0.007
       }},
      {0, 3151, [](const FrameCalls& f) {
         EXPECT_NEAR(LightRecord(f, 1)[kLightSpecular], 0.9f, 1e-3f);
         EXPECT_EQ(CardTextures(f), (Strings{"dmg4.jpg"}));
         EXPECT_EQ(f.TextureFactors()[1], 0x00FFFFFFu);  // the card fades in from 0
       }},
      {300, 3200, [](const FrameCalls& f) {
         EXPECT_EQ(CardTextures(f), (Strings{"dmg4.jpg", "dmg5.jpg"}));
         const Factors factors = f.TextureFactors();
         EXPECT_TRUE((factors[1] >> 24) == 29 || (factors[1] >> 24) == 30) << factors[1];
         EXPECT_EQ(factors[2], 0x00FFFFFFu);
       }},
      {100, 3211, [](const FrameCalls& f) {
         // Card 0 past half-way fades out from 255; card 2 starts.
         EXPECT_EQ(CardTextures(f), (Strings{"dmg4.jpg", "dmg5.jpg", "dmg6.jpg"}));
         EXPECT_EQ(f.TextureFactors()[1], 0xFFFFFFFFu);
       }},
      {100, 3331, [](const FrameCalls& f) {
         // Every card is over: card 2's keys both passed since the last frame.
         EXPECT_TRUE(CardTextures(f).empty());
       }},
      {10000, 3335, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors().front(), 0x00FFFFFFu);  // the dimming is complete
       }},
      {0, 3336, [](const FrameCalls& f) {
         for (int light : {0, 1, 2}) EXPECT_EQ(LightRecord(f, light)[kLightDiffuse], 0.0f);
       }},
  });
}

}  // namespace
