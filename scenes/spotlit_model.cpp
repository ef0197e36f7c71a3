// Not drawn yet: the timeline row runs, the scene draws nothing.
#include "scenes/scenes.h"

void SpotlitModelScene(std::int32_t) {}
