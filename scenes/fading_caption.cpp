/*
 * Moves one caption past its start, half-life and end marks by song position, then draws it while
 * it is visible. The flags make each mark act only once, so the levels that update keeps moving
 * are reset only at their mark, and the camera follows the drift.
 */
#include "scenes/fading_caption.h"

#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"
#include "scenes/scene_transforms.h"
#include "scenes/white_overlay.h"

void RenderFadingCaption(FadingCaption& caption, const CaptionLayout& layout,
                         std::uint32_t songPos) {
  if (songPos > layout.start && !caption.started) {
    caption.visible = true;
    caption.drift = 0.0f;
    caption.alphaIn = 0.0f;
    caption.started = true;
  }
  // With start 1100 and length 120, the fade begins after 1160 and the caption hides after 1220;
  // started stays set, so it never comes back.
  if (songPos > layout.start + layout.length / 2 && !caption.fading) {
    caption.alphaOut = 255.0f;
    caption.fading = true;
  }
  if (songPos > layout.start + layout.length) caption.visible = false;
  if (!caption.visible) return;

  const float x = caption.drift + layout.centreX;
  SetLookAtView(D3DXVECTOR3(x, layout.height, -layout.distance),
                D3DXVECTOR3(x, layout.height, 0.0f));
  MatrixStack->LoadIdentity();
  SetWorldFromStack();

  if (caption.alphaIn > 255.0f) caption.alphaIn = 255.0f;
  if (caption.alphaOut < 0.0f) caption.alphaOut = 0.0f;
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         WhiteTextureFactor(caption.fading ? caption.alphaOut : caption.alphaIn));
  Device->SetTexture(0, TextureBank[layout.texture]);
  MeshBank[MeshPlane4x1]->DrawSubset(0);
}
