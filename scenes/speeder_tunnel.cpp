// Speeder tunnel: the camera sits inside the tube among its ribs while four speeder craft,
// each followed by a bright point light, circle the axis and fly towards and past it.
// White fog dissolves the far end into the white background; each of the scene's three
// segments opens with a flash from white and ends fading to white.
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

constexpr int kCraftCount = 4;

struct SpeederTunnelState {
  D3DMATERIAL8 material{};
  D3DLIGHT8 lights[kCraftCount]{};
  float depth[kCraftCount]{};  // z of each craft along the tube
  D3DXMATRIX identityMatrix;
  int cameraPhase = 0;
  float angleA = 0.0f;
  float angleB = 0.0f;
  float angleV = 0.0f;
  FlashFade flash;
};

SpeederTunnelState state;

// The point the craft's light orbits from, 30 units out.
const D3DXVECTOR3 kOrbitBase(0.0f, 30.0f, 0.0f);

constexpr std::uint32_t kFlashThresholds[] = {560, 640, 680, 760, 830};

// Even craft orbit one way, odd craft the other.
float OrbitAngle(int craft) {
  if (craft % 2 == 0) return 2.0f * (static_cast<float>(34 * craft) + state.angleA);
  return 2.0f * (static_cast<float>(24 * craft) - state.angleA);
}

float CraftSpeed() {
  switch (state.cameraPhase) {
    case 0: return 0.3f;
    case 1: return 0.1f;
    default: return 0.2f;
  }
}

void Init() {
  D3DXMatrixIdentity(&state.identityMatrix);
  for (int i = 0; i < kCraftCount; ++i) state.depth[i] = static_cast<float>(400 + 500 * i);

  state.material = WhiteMaterial(100.0f);
  state.material.Emissive = {0.15f, 0.15f, 0.15f, 1.0f};

  for (int i = 0; i < kCraftCount; ++i) {
    D3DLIGHT8& light = state.lights[i];
    light = WhiteLight(D3DLIGHT_POINT, 25.0f);
    light.Position = {0.0f, 20.0f, state.depth[i]};
    light.Direction = {1.0f, 0.0f, 0.0f};
    light.Range = 200.0f;
    light.Attenuation2 = 0.005f;
  }
}

void Update() {
  state.angleA += 0.0012f;
  state.angleB += 0.0008f;
  state.angleV -= 0.001f;
  const float speed = CraftSpeed();
  for (float& z : state.depth) z -= speed;
  StepFlashFade(state.flash);
}

void DrawCraft(int craft) {
  if (state.depth[craft] < -900.0f) state.depth[craft] += 1800.0f;

  MatrixStack->Push();
  MatrixStack->Translate(0.0f, 0.0f, state.depth[craft]);
  StackRotateZ(OrbitAngle(craft));

  // The hull rolls about the craft's long axis.
  MatrixStack->Push();
  MatrixStack->Push();
  D3DXMATRIX roll;
  D3DXMatrixRotationX(&roll, -7.0f * state.angleA);
  MatrixStack->MultMatrixLocal(&roll);
  SetWorldFromStack();
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  MeshBank[MeshSpeeder]->DrawSubset(1);

  MatrixStack->Pop();
  MatrixStack->Translate(0.0f, 0.0f, 8.5f);
  SetWorldFromStack();
  MeshBank[MeshSpeeder]->DrawSubset(2);

  // The glow is added onto the picture.
  MatrixStack->Pop();
  SetWorldFromStack();
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  MeshBank[MeshSpeeder]->DrawSubset(0);

  MatrixStack->Pop();
}

void Render() {
  const std::uint32_t songPos = DemoClock.SongPos;
  const float a = state.angleA;
  const float b = state.angleB;
  const float v = state.angleV;

  if (songPos > 630 && state.cameraPhase == 0) state.cameraPhase = 1;
  if (songPos > 750 && state.cameraPhase == 1) state.cameraPhase = 2;

  SetWhiteDistanceFog();

  Device->SetMaterial(&state.material);

  // Each light goes to the device before its position is recomputed, so the device lights
  // with the position of the frame before.
  for (int i = 0; i < kCraftCount; ++i) {
    D3DLIGHT8& light = state.lights[i];
    Device->SetLight(static_cast<DWORD>(i), &light);
    Device->LightEnable(static_cast<DWORD>(i), TRUE);
    D3DXMATRIX orbit;
    D3DXMatrixRotationZ(&orbit, OrbitAngle(i));
    D3DXVECTOR3 position;
    D3DXVec3TransformCoord(&position, &kOrbitBase, &orbit);
    light.Position = {position.x, position.y, state.depth[i]};
  }

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);

  const D3DXVECTOR3 eye(20.0f * std::sin(a / 2.0f), 25.0f * std::sin(-v / 2.0f), 0.0f);
  switch (state.cameraPhase) {
    case 0:
      SetLookAtView(eye, D3DXVECTOR3(15.0f * std::sin(a), 0.0f, 150.0f * std::sin(b)));
      break;
    case 1:
      SetLookAtView(eye, D3DXVECTOR3(0.0f, 0.0f, 1000.0f));
      break;
    default:
      SetLookAtView(eye, D3DXVECTOR3(30.0f * std::sin(2.0f * a), 0.0f, 300.0f * std::sin(2.0f * b)));
      break;
  }

  SetPerspective(0.9599311f, 1000.0f);

  MatrixStack->LoadIdentity();
  SetWorldFromStack();

  // The tube's texture scrolls along the tube, faster while the camera looks straight down it.
  Device->SetTexture(0, TextureBank[TexTex2]);
  SetTextureShift(0.0f, a * (state.cameraPhase == 1 ? 0.3003003f : 0.1f));

  MeshBank[MeshTube]->DrawSubset(0);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  MeshBank[MeshTube]->DrawSubset(0);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);
  Device->SetTexture(0, TextureBank[TexTex3]);
  MeshBank[MeshTube2]->DrawSubset(0);

  MatrixStack->LoadIdentity();
  StackRotateY(1.5707964f);
  MatrixStack->Translate(0.0f, 25.0f, 0.0f);
  Device->SetTexture(0, TextureBank[TexSpeeder]);
  for (int i = 0; i < kCraftCount; ++i) DrawCraft(i);

  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.flash, kFlashThresholds, songPos));

  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawOverlayPlane();

  SetStageToModulateDiffuse();
}

}  // namespace

void SpeederTunnelScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
