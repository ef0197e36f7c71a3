// Golden frames of the show's second half. To rewrite the stored pictures after a
// deliberate change:
//   KELVARIN_UPDATE_GOLDEN=1 <build>/tests/scenes_second/test-scenes-second-golden
// and look at them before committing.
#include <gtest/gtest.h>

#include "tests/scenes_first/golden_frames.h"

namespace {

// A few frames per scene: its opening, its middle and its fade, the cards of the end.
constexpr GoldenFrame kGoldenFrames[] = {
    {1330, "nested_glowing_spheres-1330"}, {1450, "nested_glowing_spheres-1450"},
    {1590, "nested_glowing_spheres-1590"}, {1650, "cyborg_under_lights-1650"},
    {1740, "cyborg_under_lights-1740"},    {1800, "spinning_shape-1800"},
    {1885, "spinning_shape-1885"},         {1950, "cyborg_under_lights-1950"},
    {2150, "cyborg_under_lights-2150"},    {2300, "spotlit_model-2300"},
    {2390, "spotlit_model-2390"},          {2450, "closing_carousel-2450"},
    {2590, "closing_carousel-2590"},       {2650, "model_trio-2650"},
    {2790, "model_trio-2790"},             {2850, "closing_carousel-2850"},
    {3160, "closing_carousel-3160"},       {3240, "closing_carousel-3240"},
    {3320, "closing_carousel-3320"},
};

TEST(GoldenFramesSecondHalf, FramesMatchTheStoredPictures) {
  CheckGoldenFrames(kGoldenFrames, 3321, "second");
}

// Drawn natively at three times the size (as a full-HD capture draws them) by the fast
// rasterizer and averaged back, the frames still match: the scaled viewport puts every
// edge and texel where the 1x render has it. Where the 1x picture aliases (the tunnel's
// far rings) the average is the smoother of the two, so single frames may drop further.
TEST(GoldenFramesSecondHalf, FramesAtThreeTimesTheSizeAverageBackToTheStoredPictures) {
  CheckGoldenFrames(kGoldenFrames, 3321, "second", GoldenRender{3, D3DDEVTYPE_HAL, 25.0, 30.0});
}

}  // namespace
