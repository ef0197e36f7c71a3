// Not drawn yet: the timeline row runs, the scene draws nothing.
#include "scenes/scenes.h"

void CyborgUnderLightsScene(std::int32_t) {}
