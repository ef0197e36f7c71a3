/*
 * Update steps the two flash levels with StepFlashFade. On each render, AdvanceFlashFade passes
 * the song-position thresholds and turns the level that the stage shows into a white texture
 * factor. The scene then sets stage 0 to factor alpha and the overlay camera, and draws the plane.
 * SetStageToModulateDiffuse undoes the stage change afterwards.
 */
#include "scenes/white_overlay.h"

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "platform/d3dx8/matrix_stack.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/vector_math.h"

DWORD WhiteTextureFactor(float level) {
  // The level is converted to int32 before DWORD, so 127.9 becomes alpha 127 and the result is
  // 0x7FFFFFFF.
  const auto alpha = static_cast<DWORD>(static_cast<std::int32_t>(level));
  return (alpha << 24) | 0x00FFFFFFu;
}

void SetStageToFactorAlpha() {
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
  Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
}

void SetStageToModulateDiffuse() {
  Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

void SetOverlayCamera(const D3DXMATRIX& identity) {
  Device->SetTransform(D3DTS_VIEW, &identity);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.3333334f, 0.1f, 100.0f);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
}

void PlaceOverlayPlane() {
  Device->SetTexture(0, TextureBank[TexWhite]);
  MatrixStack->LoadIdentity();
  MatrixStack->Translate(0.0f, 0.0f, 0.1f);
  Device->SetTransform(D3DTS_WORLD, MatrixStack->GetTop());
}

void DrawOverlayPlane() {
  PlaceOverlayPlane();
  MeshBank[MeshPlane1x1]->DrawSubset(0);
}

void StepFlashFade(FlashFade& flash) {
  flash.rising += 0.3f;
  flash.falling -= 0.3f;
}

DWORD AdvanceFlashFade(FlashFade& flash, std::span<const std::uint32_t> thresholds,
                       std::uint32_t songPos) {
  // Worked example: thresholds {560, 640, …}, stage 0, songPos 650. It passes 560, which sets
  // rising to 0 and moves to stage 1, then 640, which sets falling to 255 and moves to stage 2.
  // Stage 2 then shows falling at 255.
  while (static_cast<std::size_t>(flash.stage) < thresholds.size() &&
         songPos > thresholds[static_cast<std::size_t>(flash.stage)]) {
    if (flash.stage % 2 == 0) {
      flash.rising = 0.0f;
    } else {
      flash.falling = 255.0f;
    }
    ++flash.stage;
  }
  if (flash.rising > 255.0f) flash.rising = 255.0f;
  if (flash.falling < 0.0f) flash.falling = 0.0f;
  return WhiteTextureFactor(flash.stage % 2 == 0 ? flash.falling : flash.rising);
}
