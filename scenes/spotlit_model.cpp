// Spotlit model with translucent planes: the model and its glow layer, tilted and slowly
// turning under a bright spot light from just behind the camera, two planes added at a
// fixed strength, and the white overlay. The sphere layers scene draws over it afterwards.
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

struct SpotlitModelState {
  float approach = 0.0f;
  float swing = 0.0f;
  float planeSpin = 0.0f;
  FlashFade overlay;  // the opening flash, then the fade to white from 2380
  D3DXVECTOR3 orbitPoint{300.0f, 0.0f, 0.0f};
  D3DLIGHT8 spotLight{};
  D3DLIGHT8 orbitLight{};
  D3DMATERIAL8 modelMaterial{};
  D3DXMATRIX identityMatrix;
};

SpotlitModelState state;

constexpr std::uint32_t kCloseFadeStart[] = {2380};

void Init() {
  state.spotLight = CameraSpotLight();
  state.orbitLight = WideOrbitLight();
  state.modelMaterial = WhiteMaterial(150.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

void Update() {
  state.approach += 0.00036f;
  state.swing += 0.00024f;
  state.planeSpin -= 0.0003f;
  StepFlashFade(state.overlay);
}

float Tilt() { return (30.0f - state.approach * 5.0f) * 0.017453292f; }

void DrawModel() {
  Device->SetTexture(0, TextureBank[TexTex4_1]);
  MatrixStack->LoadIdentity();
  StackRotateX(3.1415927f);
  StackRotateY(state.swing);
  StackRotateZ(Tilt());
  StackRotateX(-0.5235988f);
  SetWorldFromStack();
  MeshBank[Mesh031]->DrawSubset(0);

  // The glow layer, added in the same place.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Device->SetTexture(0, TextureBank[TexTex3]);
  MeshBank[Mesh032]->DrawSubset(0);
}

void DrawPlanes() {
  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x82FFFFFFu);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetTexture(0, TextureBank[TexTex3]);
  for (int i = 0; i < 2; ++i) {
    MatrixStack->LoadIdentity();
    StackRotateY(state.planeSpin * 0.5f * static_cast<float>(i));
    StackRotateZ(Tilt());
    StackRotateX(-0.5235988f);
    MatrixStack->Translate(-1.0f, -1.0f, 0.0f);
    SetWorldFromStack();
    MeshBank[MeshPlane]->DrawSubset(0);
  }
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void Render() {
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.modelMaterial);
  Device->SetLight(0, &state.spotLight);
  Device->SetLight(1, &state.orbitLight);
  Device->LightEnable(0, TRUE);
  Device->LightEnable(1, FALSE);
  Device->LightEnable(2, FALSE);
  Device->LightEnable(3, FALSE);

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, state.approach * 0.125f - 1.0f),
                D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(1.7453294f, 100.0f);

  // Light 1 stays disabled; its position still moves for the next frame's SetLight.
  state.orbitLight.Position = TurnedAboutY(state.orbitPoint, state.swing * 5.0f);

  DrawModel();
  DrawPlanes();

  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kCloseFadeStart, DemoClock.SongPos));
  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void SpotlitModelScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
