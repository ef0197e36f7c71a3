/*
 * Holds the show's schedule of scene procedures on the song clock, filled once from a local
 * literal by FillTimeline. Rows may overlap: SongPos 300 to 359 runs two rows, and 1035 to 1299
 * runs two others.
 */
#include "app/timeline.h"

#include "scenes/scenes.h"

TimelineEntry Timeline[TimelineRows];

void FillTimeline() {
  // Where rows overlap, the lower row renders first in each frame.
  const TimelineEntry rows[TimelineRows] = {
      {0, 360, SpotlitSphereLayersScene, false},
      {300, 516, BannersOverSpheresScene, false},
      {516, 580, SpeederTunnelScene, false},
      {580, 640, RotatingSourceScene, false},
      {640, 700, SpeederTunnelScene, false},
      {700, 760, RotatingSourceScene, false},
      {760, 850, SpeederTunnelScene, false},
      {850, 1035, RotatingSourceScene, false},
      {1035, 1300, RingColumnScene, false},
      {1035, 1300, GlowingSphereScene, false},
      {1300, 1600, NestedGlowingSpheresScene, false},
      {1600, 1750, CyborgUnderLightsScene, false},
      {1750, 1900, SpinningShapeScene, false},
      {1900, 2250, CyborgUnderLightsScene, false},
      {2250, 2400, SpotlitModelScene, false},
      {2250, 2400, SpotlitSphereLayersScene, false},
      {2400, 2600, ClosingCarouselScene, false},
      {2600, 2800, ModelTrioScene, false},
      {2800, 9000, ClosingCarouselScene, false},
  };
  // The last row ends at 9000, past SongEndMark (3342), so the closing carousel lasts until the
  // show stops.
  for (int i = 0; i < TimelineRows; ++i) Timeline[i] = rows[i];
}
