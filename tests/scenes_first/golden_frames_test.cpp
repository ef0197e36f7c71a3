// Golden frames of the show's first half. To rewrite the stored pictures after a
// deliberate change:
//   KELVARIN_UPDATE_GOLDEN=1 <build>/tests/scenes_first/test-scenes-first-golden
// and look at them before committing.
#include <gtest/gtest.h>

#include "tests/scenes_first/golden_frames.h"

namespace {

// A few frames per scene at the moments that show what it is: fades, flashes, captions,
// camera phases.
constexpr GoldenFrame kGoldenFrames[] = {
    {60, "spotlit_sphere_layers-0060"},   {150, "spotlit_sphere_layers-0150"},
    {250, "spotlit_sphere_layers-0250"},  {330, "banners_over_spheres-0330"},
    {400, "banners_over_spheres-0400"},   {470, "banners_over_spheres-0470"},
    {530, "speeder_tunnel-0530"},         {555, "speeder_tunnel-0555"},
    {665, "speeder_tunnel-0665"},         {800, "speeder_tunnel-0800"},
    {600, "rotating_source-0600"},        {720, "rotating_source-0720"},
    {900, "rotating_source-0900"},        {1060, "glowing_sphere-1060"},
    {1120, "glowing_sphere-1120"},        {1200, "glowing_sphere-1200"},
};

TEST(GoldenFramesFirstHalf, FramesMatchTheStoredPictures) {
  CheckGoldenFrames(kGoldenFrames, 1300, "first");
}

// Drawn natively at three times the size (as a full-HD capture draws them) by the fast
// rasterizer and averaged back, the frames still match: the scaled viewport puts every
// edge and texel where the 1x render has it. Where the 1x picture aliases (the tunnel's
// far rings) the average is the smoother of the two, so single frames may drop further.
TEST(GoldenFramesFirstHalf, FramesAtThreeTimesTheSizeAverageBackToTheStoredPictures) {
  CheckGoldenFrames(kGoldenFrames, 1300, "first", GoldenRender{3, D3DDEVTYPE_HAL, 25.0, 30.0});
}

}  // namespace
