// The full-screen white overlay that most scenes end their frame with, and the flash/fade
// bookkeeping that drives it: a white plane just in front of an identity view whose
// strength is the texture factor's alpha, added to the frame with the blending in force.
// Also the stage-0 setups for drawing a picture scaled by the texture factor's alpha,
// which the fading captions use as well.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/vector_math.h"

// Texture factor of strength `level`: alpha = level truncated toward zero, colour white.
// `level` must already be clamped to 0..255.
DWORD WhiteTextureFactor(float level);

// Stage 0 outputs texture × factor alpha (the white factor's complement is black).
void SetStageToFactorAlpha();
// Stage 0 back to texture × diffuse, the mode meshes are drawn with.
void SetStageToModulateDiffuse();

// View = `identity`, then the overlay's 90° projection (near 0.1, far 100).
void SetOverlayCamera(const D3DXMATRIX& identity);
// white.jpg on 3d\plane1x1.x placed 0.1 in front of the eye, which covers the whole view
// under the overlay camera; drawn with whatever states are in force.
void DrawOverlayPlane();
// The texture and world of that draw, without the draw itself.
void PlaceOverlayPlane();

// A flash from white and a fade to white placed by song position. Update moves both levels
// every millisecond; render passes the stage thresholds and shows one of them.
struct FlashFade {
  int stage = 0;
  float rising = 0.0f;    // fade to white, shown in odd stages
  float falling = 255.0f; // flash clearing from white, shown in even stages
};

// One millisecond: rising += 0.3, falling -= 0.3 (unclamped).
void StepFlashFade(FlashFade& flash);

// Passes every threshold that `songPos` strictly exceeds, starting from the current stage
// (one jump may pass several): entering an odd stage restarts the rising level at 0, an even
// stage the falling level at 255. Then clamps rising to at most 255 and falling to at least
// 0 and returns the texture factor of the level the stage shows.
DWORD AdvanceFlashFade(FlashFade& flash, std::span<const std::uint32_t> thresholds,
                       std::uint32_t songPos);
