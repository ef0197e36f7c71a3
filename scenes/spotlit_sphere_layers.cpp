// Spotlit sphere layers: four copies of the inward-facing ball, each turning at its own rate
// and scrolling its texture, added onto the frame under one sweeping spot light. In the
// opening section the light fades in and out and two pictures fade over it; in the late
// section only the layers are drawn, under a white light.
#include <cmath>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"
#include "scenes/fading_caption.h"
#include "scenes/scene_lighting.h"
#include "scenes/scene_transforms.h"
#include "scenes/scenes.h"
#include "scenes/white_overlay.h"

namespace {

struct SpotlitSphereLayersState {
  float rotPhaseX = 0.0f;   // rotation about X and texture scroll
  float rotPhaseY = 0.0f;   // rotation about Y and the light's sweep
  float rotPhaseZ = 0.0f;   // rotation about Z
  float lightLevel = 0.0f;  // fade-in of the light
  float lightFade = 0.0f;   // fade-out of the light
  bool fadeArmed = false;
  D3DLIGHT8 sceneLight{};
  D3DMATERIAL8 sceneMaterial{};
  D3DXMATRIX identityMatrix;
  FadingCaption items[2];
};

SpotlitSphereLayersState state;

const CaptionLayout kItems[2] = {
    {40, 120, 0.0f, 0.0f, 10.0f, TexDmg},
    {50, 120, 0.0f, 1.0f, 10.0f, TexDmg2},
};

void Init() {
  D3DXMatrixIdentity(&state.identityMatrix);

  state.sceneMaterial = WhiteMaterial(50.0f);

  // No direction until the first render sweeps it.
  D3DLIGHT8& light = state.sceneLight;
  light = WhiteLight(D3DLIGHT_SPOT, 1.0f);
  light.Position = {0.0f, 0.0f, 10.0f};
  light.Range = 100.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 1.0f;
  light.Theta = 0.34906587f;  // 20°
  light.Phi = 1.6580628f;     // 95°
}

void Update() {
  state.rotPhaseX += 0.00036f;
  state.rotPhaseY += 0.00024f;
  state.rotPhaseZ -= 0.0003f;
  state.lightLevel += 0.00015f;
  state.lightFade -= 0.0001f;
  for (FadingCaption& item : state.items) {
    item.alphaIn += 0.1f;
    item.alphaOut -= 0.1f;
  }
  state.items[0].drift += 0.0001f;
  state.items[1].drift -= 0.0001f;
}

void SetLightColour(D3DLIGHT8& light, float level) {
  light.Diffuse.r = level;
  light.Diffuse.g = level;
  light.Diffuse.b = level;
  light.Specular.r = level;
  light.Specular.g = level;
  light.Specular.b = level;
}

void Render() {
  const std::uint32_t p = DemoClock.SongPos;
  D3DLIGHT8& light = state.sceneLight;

  if (p > 2000) {
    light.Diffuse.r = 1.0f;
    light.Diffuse.g = 1.0f;
    light.Diffuse.b = 1.0f;
  }

  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.sceneMaterial);
  Device->SetLight(0, &light);
  Device->LightEnable(0, TRUE);
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -50.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(2.243995f, 100.0f);

  // The light went to the device above, so the sweep and colour computed here light the
  // next frame.
  const float sweep = (state.rotPhaseY + 5.0f) * 0.2f;
  light.Direction = TurnedAboutY(D3DXVECTOR3(1.0f, 0.0f, 0.0f), sweep);

  if (p < 2000) {
    if (p < 180) {
      if (state.lightLevel > 1.0f) state.lightLevel = 1.0f;
      SetLightColour(light, state.lightLevel);
    } else {
      if (!state.fadeArmed) {
        state.fadeArmed = true;
        state.lightFade = 1.0f;
      } else if (state.lightFade < 0.0f) {
        state.lightFade = 0.0f;
      }
      SetLightColour(light, state.lightFade);
    }
  }

  Device->SetTexture(0, TextureBank[TexTex4_1]);
  for (int k = 1; k <= 4; ++k) {
    const auto layer = static_cast<float>(k);
    SetTextureShift(0.0f, state.rotPhaseX * layer * 0.1f);

    StackRockingLayer(state.rotPhaseX, state.rotPhaseY, state.rotPhaseZ, layer);
    SetWorldFromStack();

    MeshBank[MeshPallo]->DrawSubset(0);
  }
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);

  SetStageToFactorAlpha();

  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  SetPerspective(0.7853982f, 100.0f);

  for (int i = 0; i < 2; ++i) RenderFadingCaption(state.items[i], kItems[i], p);

  SetStageToModulateDiffuse();
}

}  // namespace

void SpotlitSphereLayersScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
