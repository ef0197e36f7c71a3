// Not drawn yet: the timeline row runs, the scene draws nothing.
#include "scenes/scenes.h"

void SpotlitSphereLayersScene(std::int32_t) {}
