// The twelve scene procedures that the timeline schedules, one file each.
#pragma once

#include "scenes/scene_proc.h"

// Each scene procedure acts on the one command it is given. The procedures shown run Init, Render
// or Update for SceneInit, SceneRender and SceneUpdate, and do nothing for any other value,
// including SceneShutdown.
void SpotlitSphereLayersScene(std::int32_t command);
void BannersOverSpheresScene(std::int32_t command);
void SpeederTunnelScene(std::int32_t command);
void RotatingSourceScene(std::int32_t command);
void RingColumnScene(std::int32_t command);
void GlowingSphereScene(std::int32_t command);
void NestedGlowingSpheresScene(std::int32_t command);
void CyborgUnderLightsScene(std::int32_t command);
void SpinningShapeScene(std::int32_t command);
void SpotlitModelScene(std::int32_t command);
void ClosingCarouselScene(std::int32_t command);
void ModelTrioScene(std::int32_t command);
