// Rotating source: a many-part machine, scaled to a tenth, turns slowly about the z axis
// inside the textured tube, some parts spinning faster and some glowing, lit by one point
// light at its centre. The camera looks at it from above, from below, and finally swings
// around it; white fog, the white background and the white overlay frame each segment.
#include <cmath>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"
#include "scenes/scene_lighting.h"
#include "scenes/scene_transforms.h"
#include "scenes/scenes.h"
#include "scenes/white_overlay.h"

namespace {

struct RotatingSourceState {
  D3DMATERIAL8 material{};
  D3DLIGHT8 lights[2]{};
  D3DXMATRIX identityMatrix;
  int cameraPhase = 0;
  float angleA = 0.0f;
  float angleB = 0.0f;
  float angleV = 0.0f;
  FlashFade flash;
};

RotatingSourceState state;

constexpr std::uint32_t kFlashThresholds[] = {620, 700, 740, 850, 1015};

void Init() {
  D3DXMatrixIdentity(&state.identityMatrix);

  state.material = WhiteMaterial(100.0f);
  state.material.Emissive = {0.15f, 0.15f, 0.15f, 1.0f};

  // Handed to the device every frame but never enabled.
  D3DLIGHT8& directional = state.lights[0];
  directional = WhiteLight(D3DLIGHT_DIRECTIONAL, 25.0f);
  directional.Direction = {0.0f, 0.0f, 1.0f};

  // At the centre of the machine.
  D3DLIGHT8& centre = state.lights[1];
  centre = WhiteLight(D3DLIGHT_POINT, 25.0f);
  centre.Range = 100.0f;
  centre.Attenuation2 = 0.02f;
}

void Update() {
  state.angleA += 0.0012f;
  state.angleB += 0.0008f;
  state.angleV -= 0.001f;
  StepFlashFade(state.flash);
}

void DrawSource(DWORD subset) { MeshBank[MeshPsource]->DrawSubset(subset); }

void Render() {
  const std::uint32_t songPos = DemoClock.SongPos;
  const float a = state.angleA;
  const float b = state.angleB;
  const float v = state.angleV;

  if (songPos > 690 && state.cameraPhase == 0) state.cameraPhase = 1;
  if (songPos > 840 && state.cameraPhase == 1) state.cameraPhase = 2;

  SetWhiteDistanceFog();

  Device->SetMaterial(&state.material);

  // The tunnel leaves its four craft lights on; only the centre light stays.
  for (DWORD index = 0; index <= 4; ++index) Device->LightEnable(index, FALSE);
  Device->SetLight(0, &state.lights[0]);
  Device->LightEnable(0, FALSE);
  Device->SetLight(1, &state.lights[1]);
  Device->LightEnable(1, TRUE);

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);

  D3DXVECTOR3 eye;
  switch (state.cameraPhase) {
    case 0: eye = D3DXVECTOR3(2.0f, 30.0f, 10.0f); break;
    case 1: eye = D3DXVECTOR3(-2.0f, -30.0f, -10.0f); break;
    default:
      eye = D3DXVECTOR3(20.0f * std::sin(a / 2.0f), 20.0f * std::sin(0.4f * b),
                        50.0f * std::sin(0.43478262f * v));
      break;
  }
  SetLookAtView(eye, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(1.5707964f, 1000.0f);

  MatrixStack->LoadIdentity();
  SetWorldFromStack();

  SetTextureShift(0.0f, 0.1f * a);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetTexture(0, TextureBank[TexTex2]);
  MeshBank[MeshTube]->DrawSubset(0);
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);

  // The machine's base: turned by A/2 and scaled to a tenth.
  StackRotateZ(a / 2.0f);
  MatrixStack->Scale(0.1f, 0.1f, 0.1f);
  SetWorldFromStack();

  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetTexture(0, TextureBank[TexPsource]);

  MatrixStack->Push();
  MatrixStack->TranslateLocal(70.0f, 0.0f, 2.0f);
  SetWorldFromStack();
  DrawSource(0);

  StackRotateZ(6.0f * v);
  MatrixStack->TranslateLocal(20.0f, 0.0f, 0.0f);
  SetWorldFromStack();
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawSource(1);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  // The spinning parts.
  MatrixStack->Pop();
  MatrixStack->Push();
  StackRotateZ(6.0f * v);
  SetWorldFromStack();
  for (DWORD subset = 2; subset <= 11; ++subset) DrawSource(subset);

  MatrixStack->Pop();
  SetWorldFromStack();
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawSource(13);
  // The glowing parts are added onto the picture.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawSource(14);
  DrawSource(18);
  DrawSource(19);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

  MatrixStack->Push();
  MatrixStack->TranslateLocal(-270.0f, 40.0f, 0.0f);
  SetWorldFromStack();
  DrawSource(17);
  MatrixStack->Pop();

  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.flash, kFlashThresholds, songPos));

  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void RotatingSourceScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
