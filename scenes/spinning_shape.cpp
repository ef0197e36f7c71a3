// Spinning shape and shell: the shape turning about the centre under a spot light from in
// front, again enlarged as a see-through shell textured by its camera-space normals, two
// wide layers of haze scrolling sideways, and the white overlay.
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

// Everything the scene keeps between calls. The three spin angles grow by fixed steps on each
// Update, and they drive both the shape's rotation and its texture scrolls.
struct SpinningShapeState {
  float spinX = 0.0f;
  float spinY = 0.0f;
  float spinZ = 0.0f;
  FlashFade overlay;  // the opening flash, then the fade to white from 1880
  D3DLIGHT8 frontLight{};
  D3DMATERIAL8 shapeMaterial{};
  D3DXMATRIX identityMatrix;
};

SpinningShapeState state;

// There is one threshold. Until the song passes 1880, the overlay stays in stage 0 and shows the
// falling level, a flash clearing from white. After that, stage 1 restarts the rising level at 0,
// and at 0.3 per Update it reaches full white after 850 Updates.
constexpr std::uint32_t kWhiteoutStart[] = {1880};

// Theta 0.698 rad is the 40° inner cone and Phi π/2 the 90° outer cone. The light sits 300 in
// front of the origin and points along +z, towards the shape.
void Init() {
  state.frontLight = WhiteLight(D3DLIGHT_SPOT, 21.0f);
  state.frontLight.Position = {0.0f, 0.0f, -300.0f};
  state.frontLight.Direction = {0.0f, 0.0f, 1.0f};
  state.frontLight.Range = 1000.0f;
  state.frontLight.Falloff = 1.0f;
  state.frontLight.Attenuation0 = 1.0f;
  state.frontLight.Theta = 0.69813174f;
  state.frontLight.Phi = 1.5707964f;
  state.shapeMaterial = WhiteMaterial(150.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

void Update() {
  state.spinX += 0.00036f;
  state.spinY += 0.00024f;
  state.spinZ -= 0.0003f;
  StepFlashFade(state.overlay);
}

// The shift set here stays in the texture transform through both draws, so it also moves the
// shell's normal-based coordinates until it is reset below.
void DrawShapeAndShell() {
  Device->SetTexture(0, TextureBank[TexScan1]);
  SetTextureShift(0.0f, 0.1f * state.spinX);

  MatrixStack->LoadIdentity();
  StackRotateX(state.spinX);
  StackRotateY(state.spinY);
  StackRotateZ(state.spinZ);
  MatrixStack->Scale(1.5f, 1.5f, 1.5f);
  SetWorldFromStack();
  MeshBank[MeshGiga]->DrawSubset(0);

  // The shell: added, not written to depth, textured by where its normals face.
  Device->SetTexture(0, TextureBank[TexTex3]);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  // This multiplies the 1.5 already on the top, so the shell is drawn at 3.75 times the mesh's
  // size, 2.5 times the shape.
  MatrixStack->Scale(2.5f, 2.5f, 2.5f);
  SetWorldFromStack();
  MeshBank[MeshGiga]->DrawSubset(0);

  // Alpha blending is left on on purpose: the haze and the overlay drawn after this are added with
  // it.
  Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
}

// Draws two copies of a plane 0.7 in front of the overlay camera, stretched 2.5 times sideways.
// Each adds texture × 0xA0/255 to the frame. The shifts spinX and −1.3·spinX make the two layers
// drift in opposite directions at different speeds.
void DrawHaze() {
  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xA0FFFFFFu);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetOverlayCamera(state.identityMatrix);
  MatrixStack->LoadIdentity();
  MatrixStack->Translate(0.0f, 0.0f, 0.7f);
  MatrixStack->Scale(2.5f, 1.0f, 1.0f);
  SetWorldFromStack();
  Device->SetTexture(0, TextureBank[TexTex5]);
  SetTextureShift(state.spinX, 0.0f);
  MeshBank[MeshPlane1x1]->DrawSubset(0);
  SetTextureShift(-1.3f * state.spinX, 0.0f);
  MeshBank[MeshPlane1x1]->DrawSubset(0);
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
}

// Lights 1–3 are switched off because the speeder tunnel enables lights 0–3 and leaves them on.
void Render() {
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.shapeMaterial);
  Device->SetLight(0, &state.frontLight);
  Device->LightEnable(0, TRUE);
  Device->LightEnable(1, FALSE);
  Device->LightEnable(2, FALSE);
  Device->LightEnable(3, FALSE);

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -250.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(1.4959966f, 1000.0f);

  DrawShapeAndShell();
  DrawHaze();

  // No stage, lighting or depth state is set here: DrawHaze already put stage 0 into factor-alpha
  // mode and turned off lighting and depth testing, and the overlay draws under those states.
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kWhiteoutStart, DemoClock.SongPos));
  SetOverlayCamera(state.identityMatrix);
  DrawOverlayPlane();

  // Stage 0 goes back to modulate-diffuse so that the next meshes are lit normally.
  SetStageToModulateDiffuse();
}

}  // namespace

void SpinningShapeScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
