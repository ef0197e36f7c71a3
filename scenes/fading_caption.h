// A picture that fades in over the scene, drifts sideways, fades out and is gone for good:
// the captions and banners drawn on the loading screen's plane (3d\plane4x1.x) through a
// camera of their own. Scenes advance the levels and the drift in update; render passes
// the start, half-life and end marks by song position and draws the picture.
#pragma once

#include <cstdint>

#include "assets/banks.h"

struct FadingCaption {
  bool started = false;
  bool visible = false;
  bool fading = false;
  float drift = 0.0f;      // sideways offset of the caption's camera
  float alphaIn = 0.0f;    // fade-in level, grows in update
  float alphaOut = 0.0f;   // fade-out level, falls in update
};

// Where and when one caption shows. Its camera looks along +z from
// (centreX + drift, height, -distance) at (centreX + drift, height, 0).
struct CaptionLayout {
  std::uint32_t start;   // starts in the first frame with SongPos > start
  std::uint32_t length;  // fades out after length / 2, hidden after length
  float centreX;
  float height;
  float distance;
  TextureSlot texture;
};

// Passes the caption's marks for `songPos` and, while it is visible, draws it with its
// level as the texture factor's alpha. Expects stage 0 set to factor alpha, lighting off
// and the caption projection set.
void RenderFadingCaption(FadingCaption& caption, const CaptionLayout& layout,
                         std::uint32_t songPos);
