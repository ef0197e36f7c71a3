// The banners over spinning spheres through the call trace: the textures primed once, the
// light's rise and fall a frame late, and each banner's start, fade, drift and end.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;

float LightDiffuse(const FrameCalls& f) { return LightRecord(f, 0)[kLightDiffuse]; }

// The view the first banner drawn in the frame was seen through.
std::vector<float> FirstBannerView(const FrameCalls& f) {
  return f.LastBefore("SetTransform VIEW", f.Find("DrawSubset 3d\\plane4x1.x"), 2);
}

int CountBanners(const FrameCalls& f) {
  return static_cast<int>(f.With("DrawSubset 3d\\plane4x1.x 0").size());
}

TEST(BannersOverSpheresScene, LightAndBannersFollowSongPosAndUpdates) {
  RunScript(BannersOverSpheresScene, {
      {0, 300, [](const FrameCalls& f) {
         const std::vector<std::string> primed(f.lines.begin(), f.lines.begin() + 5);
         EXPECT_EQ(primed, (std::vector<std::string>{"SetTexture 0 c1.jpg", "SetTexture 0 c2.jpg",
                                                     "SetTexture 0 c3.jpg", "SetTexture 0 c4.jpg",
                                                     "SetTexture 0 c5.jpg"}));
         EXPECT_EQ(LightDiffuse(f), 0.0f);  // the spheres add nothing in the first frame
         EXPECT_EQ(CountBanners(f), 0);
       }},
      {1000, 341, [](const FrameCalls& f) {
         EXPECT_EQ(f.lines.front(), "SetRenderState FOGENABLE 0");  // primed only once
         EXPECT_EQ(LightDiffuse(f), 0.0f);  // what the first frame computed
         EXPECT_EQ(f.TextureFactors(), (Factors{0x00FFFFFF}));
         EXPECT_EQ(f.With("SetTexture 0 ").back(), "SetTexture 0 c1.jpg");
         // Drift restarts at 0: the camera is at (10, 1, -25).
         const std::vector<float> view = FirstBannerView(f);
         EXPECT_FLOAT_EQ(view[k41], -10.0f);
         EXPECT_FLOAT_EQ(view[k42], -1.0f);
         EXPECT_FLOAT_EQ(view[k43], 25.0f);
       }},
      {100, 350, [](const FrameCalls& f) {
         EXPECT_FLOAT_EQ(LightDiffuse(f), 0.150000051f);
         // 100 float32 steps of 0.3 make 29.99997: alpha 29. Banner 1 waits for 351.
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1DFFFFFF}));
         EXPECT_NEAR(FirstBannerView(f)[k41], -10.02f, 1e-4);
       }},
      {850, 381, [](const FrameCalls& f) {
         // Banner 0 fades out from 255; banners 1 to 4 all start in this frame.
         EXPECT_EQ(f.TextureFactors(),
                   (Factors{0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}));
       }},
      {6000, 410, [](const FrameCalls& f) {
         // Banner 0 has faded to 0, banners 1 and 2 start fading from 255, 3 and 4 are
         // held at 255.
         EXPECT_EQ(f.TextureFactors(),
                   (Factors{0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
       }},
      {1, 420, [](const FrameCalls& f) {
         EXPECT_EQ(LightDiffuse(f), 1.0f);  // the rise, held at 1
         // Banner 0 is still drawn at 420: its end is strict.
         EXPECT_EQ(f.TextureFactors(),
                   (Factors{0x00FFFFFF, 0xFEFFFFFF, 0xFEFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
       }},
      {1, 421, [](const FrameCalls& f) {
         EXPECT_EQ(LightDiffuse(f), 1.0f);  // the fall starts from 1
         EXPECT_EQ(CountBanners(f), 4);
       }},
      {1000, 422, [](const FrameCalls& f) {
         EXPECT_FLOAT_EQ(LightDiffuse(f), 1.0f - 0.0002f);  // one step down, a frame late
       }},
      {6000, 461, [](const FrameCalls& f) { EXPECT_EQ(CountBanners(f), 0); }},
      {1, 462, [](const FrameCalls& f) {
         const std::vector<float> light = LightRecord(f, 0);
         EXPECT_EQ(light[kLightDiffuse], 0.0f);  // the fall, held at 0
         EXPECT_EQ(light[kLightSpecular], 0.0f);
       }},
  });
}

}  // namespace
