// The ring column through the call trace: each ring's size and height, the first frame's
// camera, and angles that only updates move.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/scenes_first/scene_bench.h"

namespace {

TEST(RingColumnScene, RingsAreSizedStackedAndTurnedOnlyByUpdates) {
  OpenSceneBench();
  RingColumnScene(SceneInit);

  const FrameCalls first = RenderFrame(RingColumnScene, 1035);
  EXPECT_EQ(first.lines.front(), "SetRenderState FOGENABLE 0");
  EXPECT_EQ(first.Draws(), std::vector<std::string>(10, "3d\\plane.x 0"));
  // Rings 0-4 grow by 0.5; from ring 5 the size restarts at 2. Heights rise by 3 from -10.
  constexpr float kScale[10] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 2.0f, 2.5f, 2.5f, 3.0f, 3.0f};
  const std::vector<std::string> worlds = first.With("SetTransform WORLD");
  ASSERT_EQ(worlds.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("ring " + std::to_string(i));
    const std::vector<float> world = NumbersOf(worlds[static_cast<std::size_t>(i)], 2);
    EXPECT_EQ(world[k22], kScale[i]);
    EXPECT_EQ(world[k42], static_cast<float>(3 * i - 10));
  }
  // All angles are 0: the camera at (5, 0, 0) looks at the origin along -x.
  const std::vector<float> view = first.LastBefore("SetTransform VIEW", first.Find("DrawSubset"), 2);
  EXPECT_FLOAT_EQ(view[k13], -1.0f);
  EXPECT_FLOAT_EQ(view[k43], 5.0f);

  SendUpdates(RingColumnScene, 1000);
  const FrameCalls turned = RenderFrame(RingColumnScene, 1100);
  EXPECT_NE(turned.With("SetTransform WORLD"), worlds);

  RingColumnScene(SceneShutdown);
  RingColumnScene(SceneInit);
  EXPECT_EQ(RenderFrame(RingColumnScene, 1100).lines, turned.lines);
}

}  // namespace
