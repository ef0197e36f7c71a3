// The model trio through the call trace: three turning copies, the fan's fixed strength and
// its still fifth plane, and the overlay's flash and fade.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

using Factors = std::vector<DWORD>;

// The v shifts of the texture transform set before each draw of `mesh`.
std::vector<float> ShiftsBefore(const FrameCalls& f, const std::string& mesh) {
  std::vector<float> shifts;
  for (int draw = f.Find("DrawSubset " + mesh); draw >= 0;
       draw = f.Find("DrawSubset " + mesh, draw + 1))
    shifts.push_back(f.LastBefore("SetTransform TEXTURE0", draw, 2)[k32]);
  return shifts;
}

TEST(ModelTrioScene, TrioFanAndOverlay) {
  RunScript(ModelTrioScene, {
      {0, 2600, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1EFFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(ShiftsBefore(f, "3d\\a01.x"), (std::vector<float>{0, 0, 0}));
         EXPECT_EQ(ShiftsBefore(f, "3d\\plane.x").size(), 6u);
         // A tenth of the model's size, all three alike while nothing has turned.
         const int first = f.Find("DrawSubset 3d\\a01.x");
         EXPECT_FLOAT_EQ(f.LastBefore("SetTransform WORLD", first, 2)[k11], 0.1f);
       }},
      {1000, 2700, [](const FrameCalls& f) {
         const float turnX = 1000 * 0.00036f;
         const std::vector<float> trio = ShiftsBefore(f, "3d\\a01.x");
         ASSERT_EQ(trio.size(), 3u);
         for (int i = 0; i < 3; ++i)
           EXPECT_NEAR(trio[static_cast<std::size_t>(i)], (i + 1) * turnX * 0.1f, 1e-5f);
         const std::vector<float> fan = ShiftsBefore(f, "3d\\plane.x");
         ASSERT_EQ(fan.size(), 6u);
         for (int i = 0; i < 6; ++i)
           EXPECT_NEAR(fan[static_cast<std::size_t>(i)], (i - 4) * (turnX * 0.5f), 1e-5f);
         EXPECT_EQ(fan[4], 0.0f);  // the fifth plane never scrolls
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1EFFFFFF, 0x00FFFFFF}));
       }},
      {100, 2781, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1EFFFFFF, 0x00FFFFFF}));  // fade from 0
       }},
      {1000, 2799, [](const FrameCalls& f) {
         EXPECT_EQ(f.TextureFactors(), (Factors{0x1EFFFFFF, 0xFFFFFFFF}));
         // The texture transform is left at the identity.
         const std::vector<float> last =
             NumbersOf(f.With("SetTransform TEXTURE0").back(), 2);
         EXPECT_EQ(last[k32], 0.0f);
       }},
  });
}

}  // namespace
