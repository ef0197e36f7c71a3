// Nested glowing spheres: a textured backdrop turning far behind the centre, six nested
// copies of the ball added onto it under one point light, and the white overlay that opens
// the section with a flash and closes it with a fade to white.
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

// Holds the spin angles that update drives, the overlay's fade state and the records handed to the
// device each frame.
struct NestedSpheresState {
  float spinX = 0.0f;
  float spinY = 0.0f;
  float spinZ = 0.0f;
  FlashFade overlay;  // the opening flash, then the fade to white from 1580
  D3DLIGHT8 shellLight{};
  D3DMATERIAL8 shellMaterial{};
  D3DXMATRIX identityMatrix;
};

NestedSpheresState state;

constexpr std::uint32_t kWhiteoutStart[] = {1580};

void Init() {
  // Constant attenuation 1 with the other terms zero gives full strength anywhere within the 1000
  // range; at z -2 the light sits between the camera and the centre.
  state.shellLight = WhiteLight(D3DLIGHT_POINT, 1.0f);
  state.shellLight.Position = {0.0f, 0.0f, -2.0f};
  state.shellLight.Range = 1000.0f;
  state.shellLight.Attenuation0 = 1.0f;
  state.shellMaterial = WhiteMaterial(50.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

// Update runs once per elapsed millisecond, so spinX gains 0.36 radians a second.
void Update() {
  state.spinX += 0.00036f;
  state.spinY += 0.00024f;
  state.spinZ -= 0.0003f;
  StepFlashFade(state.overlay);
}

void DrawBackdrop() {
  MatrixStack->LoadIdentity();
  StackRotateX(state.spinX + 45.0f);
  StackRotateY(state.spinY + 677.0f);
  StackRotateZ(state.spinZ + 56.0f);
  // Whichever way the turns take it, the backdrop stays at most 210 from the camera at z -100,
  // inside the far plane of 1000.
  MatrixStack->Translate(0.0f, 0.0f, 110.0f);
  SetWorldFromStack();
  Device->SetTexture(0, TextureBank[Tex01]);
  SetTextureShift(0.0f, state.spinX * 0.33333334f);
  MeshBank[MeshA04]->DrawSubset(0);
  // Reset the texture transform, or the spheres and the overlay would inherit the scroll.
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
}

void DrawSpheres() {
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetTexture(0, TextureBank[TexCircle]);
  for (int i = 0; i < 6; ++i) {
    // Scales run 1.0, 1.2 and so on up to 2.0 for the six copies; they all share one rotation, so
    // they nest about the centre.
    const float scale = 1.0f + 0.2f * static_cast<float>(i);
    MatrixStack->LoadIdentity();
    // The sine keeps each turn within one radian, so the copies rock back and forth rather than
    // spin.
    StackRotateX(std::sin(state.spinX));
    StackRotateY(std::sin(state.spinY));
    StackRotateZ(std::sin(state.spinZ));
    MatrixStack->Scale(scale, scale, scale);
    SetWorldFromStack();
    MeshBank[MeshPallo]->DrawSubset(0);
  }
}

void Render() {
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.shellMaterial);
  Device->SetLight(0, &state.shellLight);
  Device->LightEnable(0, TRUE);

  // The backdrop is drawn unlit, opaque and depth-tested; DrawSpheres then switches to lit,
  // additive, untested drawing, so the order of the two calls matters.
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetPerspective(1.3089969f, 1000.0f);
  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -100.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  DrawBackdrop();
  DrawSpheres();

  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kWhiteoutStart, DemoClock.SongPos));

  SetOverlayCamera(state.identityMatrix);
  // DrawSpheres left lighting on, and the overlay plane must be drawn unlit.
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void NestedGlowingSpheresScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
