// Glowing sphere: over the ring column, four additive, slowly tumbling layers of the ball
// seen from inside under one orbiting light, then an object circling the centre inside an
// additive, environment-mapped glow shell, two captions that fade in and out while
// drifting, and the white overlay that opens the section from white and closes it to white.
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

struct GlowingSphereState {
  D3DMATERIAL8 material{};
  D3DLIGHT8 lights[3]{};
  D3DXMATRIX identityMatrix;
  float angleX = 0.0f;
  float angleY = 0.0f;
  float angleZ = 0.0f;
  FlashFade flash;
  FadingCaption captions[2];
};

GlowingSphereState state;

constexpr std::uint32_t kFlashThresholds[] = {1280};

const CaptionLayout kCaptions[2] = {
    {1100, 120, 0.0f, 0.0f, 10.0f, TexDmg2},
    {1130, 120, 0.0f, 0.6f, 10.0f, TexDmg3},
};

void Init() {
  D3DXMatrixIdentity(&state.identityMatrix);

  state.material = WhiteMaterial(50.0f);

  // A point light, so its cone fields are carried along but unused.
  D3DLIGHT8& front = state.lights[0];
  front = WhiteLight(D3DLIGHT_POINT, 1.0f);
  front.Position = {0.0f, 0.0f, -2.0f};
  front.Range = 20.0f;
  front.Direction = {0.0f, 0.0f, 1.0f};
  front.Falloff = 1.0f;
  front.Attenuation0 = 1.0f;
  front.Theta = 0.31415927f;
  front.Phi = 1.5707964f;

  D3DLIGHT8& cyan = state.lights[1];
  cyan = WhiteLight(D3DLIGHT_POINT, 0.0f);
  cyan.Diffuse = {0.2175f, 1.383f, 1.4235f, 0.0f};
  cyan.Specular = cyan.Diffuse;
  cyan.Position = {4.0f, 0.0f, 0.0f};
  cyan.Range = 20.0f;
  cyan.Attenuation0 = 1.0f;

  D3DLIGHT8& orbiting = state.lights[2];
  orbiting = WhiteLight(D3DLIGHT_POINT, 25.0f);
  orbiting.Position = {-50.0f, 0.0f, 0.0f};
  orbiting.Range = 70.0f;
  orbiting.Attenuation2 = 0.05f;
}

void Update() {
  state.angleX += 0.00036f;
  state.angleY += 0.00024f;
  state.angleZ -= 0.0003f;
  StepFlashFade(state.flash);
  for (FadingCaption& caption : state.captions) {
    caption.alphaIn += 0.1f;
    caption.alphaOut -= 0.1f;
  }
  state.captions[0].drift += 0.0001f;
  state.captions[1].drift -= 0.0001f;
}

void SetFrontView() {
  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// Appends Rx(x) · Ry(y) · Rz(z) to the top of the matrix stack.
void MultTumble(float x, float y, float z) {
  StackRotateX(x);
  StackRotateY(y);
  StackRotateZ(z);
}

void Render() {
  const std::uint32_t songPos = DemoClock.SongPos;
  const float ax = state.angleX;
  const float ay = state.angleY;
  const float az = state.angleZ;

  SetStageToModulateDiffuse();
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);

  Device->SetMaterial(&state.material);
  for (DWORD index = 0; index < 3; ++index) Device->SetLight(index, &state.lights[index]);

  // Alpha blending stays on and culling off, as the ring column leaves them.
  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);

  // The device keeps the positions handed to it above, so it always lights with the
  // positions of the frame before.
  state.lights[1].Position = TurnedAboutY(D3DXVECTOR3(4.0f, 0.0f, 0.0f), 10.0f * ay);

  const D3DXVECTOR3 orbitBase(50.0f, 0.0f, 0.0f);
  D3DXMATRIX aboutY;
  D3DXMATRIX aboutX;
  D3DXMATRIX orbit;
  D3DXMatrixRotationY(&aboutY, ay);
  D3DXMatrixRotationX(&aboutX, ax);
  D3DXMatrixMultiply(&orbit, &aboutY, &aboutX);
  D3DXVECTOR3 position;
  D3DXVec3TransformCoord(&position, &orbitBase, &orbit);
  state.lights[2].Position = position;

  Device->LightEnable(0, FALSE);
  Device->LightEnable(1, FALSE);
  Device->LightEnable(2, TRUE);

  // The ball seen from inside; the first of the three further layers repeats this
  // orientation, so it is added twice.
  SetPerspective(2.2439950f, 100.0f);
  SetFrontView();
  MatrixStack->LoadIdentity();
  MultTumble(ax, ay, az);
  SetWorldFromStack();
  Device->SetTexture(0, TextureBank[TexTex3]);
  MeshBank[MeshPallo]->DrawSubset(0);
  for (int j = 0; j < 3; ++j) {
    MatrixStack->LoadIdentity();
    MultTumble(static_cast<float>(462 * j) + ax, ay - static_cast<float>(2345 * j),
               static_cast<float>(4562 * j) + az);
    SetWorldFromStack();
    MeshBank[MeshPallo]->DrawSubset(0);
  }

  Device->LightEnable(0, TRUE);
  Device->LightEnable(1, TRUE);
  Device->LightEnable(2, FALSE);

  // The object circles the centre at radius 2.
  SetPerspective(1.4959966f, 100.0f);
  SetFrontView();
  MatrixStack->LoadIdentity();
  MatrixStack->Translate(2.0f, 0.0f, 0.0f);
  MultTumble(ax, ay, az);

  Device->SetTexture(0, TextureBank[Tex01]);
  SetWorldFromStack();
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  MeshBank[Mesh01]->DrawSubset(0);

  // The glow shell: the texture looked up by the camera-space normal and added. Scale
  // multiplies on the right, so the shell is scaled about the world origin.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  MatrixStack->Push();
  MatrixStack->Scale(2.5f, 2.5f, 2.5f);
  SetWorldFromStack();
  MeshBank[Mesh01]->DrawSubset(0);
  Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  MatrixStack->Pop();

  SetWorldFromStack();
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  MeshBank[Mesh01]->DrawSubset(1);

  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);

  SetPerspective(0.7853982f, 100.0f);
  for (int c = 0; c < 2; ++c) RenderFadingCaption(state.captions[c], kCaptions[c], songPos);

  SetStageToModulateDiffuse();
  SetStageToFactorAlpha();

  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.flash, kFlashThresholds, songPos));
  SetOverlayCamera(state.identityMatrix);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void GlowingSphereScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
