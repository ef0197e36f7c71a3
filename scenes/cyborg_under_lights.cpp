// Cyborg under sweeping lights: the figure drawn part by part under an orbiting point light
// and two opposed spot lights sweeping about the vertical axis, two layers of haze scrolling
// sideways, and the white overlay. First section: the camera closes in from far away while
// the figure rises; second section: the camera hovers close while the figure sinks.
#include <cmath>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/d3dx8/matrix_stack.h"
#include "platform/d3dx8/mesh.h"
#include "scenes/scene_lighting.h"
#include "scenes/scene_transforms.h"
#include "scenes/scenes.h"
#include "scenes/white_overlay.h"

namespace {

struct CyborgState {
  float spinX = 0.0f;
  float spinY = 0.0f;
  float spinZ = 0.0f;
  // liftLevel falls by 0.01 per Update and is clamped at 0 in PlaceFigure. At 100 the figure
  // stands at height 60 in the first section and 150 in the second.
  float liftLevel = 160.0f;
  // Phases: opening flash, fade to white from 1730, flash from 1850, fade from 2230.
  FlashFade overlay;
  // closeUp is set once, after song position 1850, and never goes back.
  std::int32_t closeUp = 0;
  D3DLIGHT8 orbitLight{};
  D3DLIGHT8 sweepLightA{};
  D3DLIGHT8 sweepLightB{};
  D3DMATERIAL8 cyborgMaterial{};
  D3DXMATRIX identityMatrix;
};

CyborgState state;

// The orbit radius is 40. The sweep vector is horizontal with length 150, and only its direction
// matters for the spot lights.
const D3DXVECTOR3 kOrbitOffset(40.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kSweepVector(-150.0f, 0.0f, 0.0f);
constexpr std::uint32_t kFadeThresholds[] = {1730, 1850, 2230};

// Theta and Phi are the inner and outer cone angles, about 20° and 95°.
D3DLIGHT8 SweepLight() {
  D3DLIGHT8 light = WhiteLight(D3DLIGHT_SPOT, 1.0f);
  light.Range = 5000.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 1.0f;
  light.Theta = 0.34906587f;
  light.Phi = 1.6580628f;
  return light;
}

void Init() {
  state.orbitLight = WhiteLight(D3DLIGHT_POINT, 5.0f);
  state.orbitLight.Range = 300.0f;
  state.orbitLight.Attenuation2 = 0.004f;
  state.sweepLightA = SweepLight();
  state.sweepLightB = SweepLight();
  state.cyborgMaterial = WhiteMaterial(50.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

// This scene steps the overlay's rising and falling values itself.
void Update() {
  state.spinX += 0.00021f;
  state.spinY += 0.00034f;
  state.spinZ -= 0.0003f;
  state.liftLevel -= 0.01f;
  state.overlay.rising += 0.3f;
  state.overlay.falling -= 0.15f;
}

void SetCamera() {
  const D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
  // The first section starts at y 100, z −350. Since spinX grows 0.00021 per Update, at spinX 1
  // the camera is at y 60, z −270.
  if (state.closeUp == 0) {
    SetLookAtView(D3DXVECTOR3(0.0f, 100.0f - 40.0f * state.spinX, 80.0f * state.spinX - 350.0f),
                  centre);
  } else {
    // The close-up hovers within ±25 in x and ±20 in y, with z from −85 to −15.
    SetLookAtView(D3DXVECTOR3(25.0f * std::sin(1.4f * state.spinX),
                              20.0f * std::sin(1.9f * state.spinY),
                              35.0f * std::sin(2.4f * state.spinZ) - 50.0f),
                  centre);
  }
  SetPerspective(1.2566371f, 500.0f);
}

// The lights sent next frame follow the spin parameters of this one.
void MoveLights() {
  // The two spot lights point opposite ways and sweep together at 17 × spinX.
  state.orbitLight.Position = TurnedAboutY(kOrbitOffset, 8.0f * state.spinY);
  const D3DXVECTOR3 sweep = TurnedAboutY(kSweepVector, 17.0f * state.spinX);
  state.sweepLightA.Direction = sweep;
  state.sweepLightB.Direction = -sweep;
}

void PlaceFigure() {
  if (state.liftLevel < 0.0f) state.liftLevel = 0.0f;
  float turn;
  float height;
  if (state.closeUp == 0) {
    turn = (state.spinY - 2.0f) * 0.5f;
    height = 160.0f - state.liftLevel;
  } else {
    turn = 2.0f * state.spinY;
    height = state.liftLevel + 50.0f;
  }
  MatrixStack->LoadIdentity();
  // The figure is first turned upright, then spun by turn, then lifted to height.
  StackRotateX(1.5707964f);
  StackRotateZ(3.1415927f);
  StackRotateY(turn);
  MatrixStack->Translate(0.0f, height, 0.0f);
  SetWorldFromStack();
}

void DrawSubsets(std::initializer_list<DWORD> subsets) {
  for (DWORD subset : subsets) MeshBank[MeshCyb]->DrawSubset(subset);
}

// Subsets are grouped by texture. The texture shift set before subsets 8 and 9 stays on for subset
// 0 and is reset before subset 12.
void DrawFigure() {
  Device->SetTexture(0, TextureBank[TexCyborg]);
  DrawSubsets({1, 2, 5, 6, 11, 14, 15});
  Device->SetTexture(0, TextureBank[TexPsource]);
  DrawSubsets({3, 4, 7, 10});

  SetTextureShift(0.0f, state.spinX);
  Device->SetTexture(0, TextureBank[TexKeu]);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  DrawSubsets({8, 9});

  // The glowing parts are added onto the picture.
  Device->SetTexture(0, TextureBank[TexKeu]);
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With the ONE/ONE blend set in Render, subset 0 adds to the picture. Blending stays on and
  // culling stays off into DrawHaze.
  DrawSubsets({0});

  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
  Device->SetTexture(0, TextureBank[TexCyborg]);
  DrawSubsets({12});
}

// The same plane is drawn twice, scrolling in opposite directions, with the second layer 1.3 times
// faster.
void DrawHaze() {
  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x28FFFFFFu);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetOverlayCamera(state.identityMatrix);
  MatrixStack->LoadIdentity();
  MatrixStack->Translate(0.0f, 0.0f, 0.2f);
  SetWorldFromStack();
  Device->SetTexture(0, TextureBank[TexTex5]);
  SetTextureShift(state.spinX, 0.0f);
  MeshBank[MeshPlane1x1]->DrawSubset(0);
  SetTextureShift(-1.3f * state.spinX, 0.0f);
  MeshBank[MeshPlane1x1]->DrawSubset(0);
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
}

void Render() {
  // Light 0 is disabled here, so only lights 1 to 3 light the figure.
  if (state.closeUp == 0 && DemoClock.SongPos > 1850) state.closeUp = 1;

  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.cyborgMaterial);
  Device->SetLight(1, &state.orbitLight);
  Device->SetLight(2, &state.sweepLightA);
  Device->SetLight(3, &state.sweepLightB);
  Device->LightEnable(0, FALSE);
  Device->LightEnable(1, TRUE);
  Device->LightEnable(2, TRUE);
  Device->LightEnable(3, TRUE);

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetCamera();
  MoveLights();
  PlaceFigure();
  DrawFigure();
  DrawHaze();

  // The overlay's brightness, taken from its current phase, becomes the texture factor for the
  // plane.
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kFadeThresholds, DemoClock.SongPos));
  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

// Any command other than init, render and update is ignored.
void CyborgUnderLightsScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
