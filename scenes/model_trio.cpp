// Model trio and plane fan: three small copies of the model, each turning and scrolling at
// its own speed under a spot light from the camera, a fan of six flat planes turned a
// radian apart and added faintly, and the white overlay.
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

// Separate from the spotlit model scene's statics of the same names.
struct ModelTrioState {
  float trioTurnX = 0.0f;
  float trioTurnY = 0.0f;
  float trioTurnZ = 0.0f;
  FlashFade overlay;  // the opening flash, then the fade to white from 2780
  D3DXVECTOR3 orbitPoint{300.0f, 0.0f, 0.0f};
  D3DLIGHT8 spotLight{};
  D3DLIGHT8 orbitLight{};
  D3DMATERIAL8 modelMaterial{};
  D3DXMATRIX identityMatrix;
};

ModelTrioState state;

constexpr std::uint32_t kCloseFadeStart[] = {2780};

void Init() {
  state.spotLight = CameraSpotLight();
  state.orbitLight = WideOrbitLight();
  state.modelMaterial = WhiteMaterial(150.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

void Update() {
  state.trioTurnX += 0.00036f;
  state.trioTurnY += 0.00024f;
  state.trioTurnZ -= 0.0003f;
  StepFlashFade(state.overlay);
}

void DrawTrio() {
  Device->SetTexture(0, TextureBank[TexTex4_1]);
  for (int i = 1; i <= 3; ++i) {
    const float n = static_cast<float>(i);
    SetTextureShift(0.0f, n * state.trioTurnX * 0.1f);
    StackRockingLayer(state.trioTurnX, state.trioTurnY, state.trioTurnZ, n);
    MatrixStack->Scale(0.1f, 0.1f, 0.1f);
    SetWorldFromStack();
    MeshBank[MeshA01]->DrawSubset(0);
  }
}

void DrawFan() {
  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x1EFFFFFFu);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetTexture(0, TextureBank[Tex13]);
  for (int i = 0; i < 6; ++i) {
    MatrixStack->LoadIdentity();
    StackRotateX(1.5707964f);
    StackRotateY(static_cast<float>(i) + state.trioTurnY);
    SetWorldFromStack();
    SetTextureShift(0.0f, static_cast<float>(i - 4) * (state.trioTurnX * 0.5f));
    MeshBank[MeshPlane]->DrawSubset(0);
  }
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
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
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(1.1219975f, 100.0f);

  // Light 1 stays disabled; its position still moves for the next frame's SetLight.
  state.orbitLight.Position = TurnedAboutY(state.orbitPoint, state.trioTurnY * 5.0f);

  DrawTrio();
  DrawFan();

  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kCloseFadeStart, DemoClock.SongPos));
  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void ModelTrioScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
