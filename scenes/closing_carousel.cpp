// Closing carousel and cards: two centre pieces turning under three white lights, a
// carousel of four see-through planes, two glowing spheres through a very wide lens, and
// near the end three picture cards fading in and out, each through its own drifting camera.
// The white overlay flashes and fades; from 3100 the lights and the carousel dim to black.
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

// There are three cards, each described by one kCards entry and one Card in state.
constexpr int kCardCount = 3;
// A card is drawn while songPos is in (startKey, startKey + 120], and it fades out after startKey
// + 60.
constexpr std::uint32_t kCardDuration = 120;

// height is the camera's y for the card, and driftPerMs is added to that card's x on each Update.
struct CardLayout {
  std::uint32_t startKey;
  float height;
  TextureSlot texture;
  float driftPerMs;
};

// Starts are 30 apart but each card lasts 120, so cards overlap. Card 0 fades in after 3150, turns
// to fading out after 3210 and is gone after 3270.
constexpr CardLayout kCards[kCardCount] = {
    {3150, 0.0f, TexDmg4, 0.00014f},
    {3180, 0.6f, TexDmg5, -0.0001f},
    {3210, 1.2f, TexDmg6, 0.0001f},
};

// started and pastMid are set once and never cleared, so each card plays only once per run.
struct Card {
  bool started = false;
  bool active = false;
  bool pastMid = false;
  float x = 0.0f;
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
};

struct CarouselState {
  float spinX = 1.26f;
  float spinY = 0.84f;
  float spinZ = 1.05f;
  std::int32_t secondSection = 0;
  bool spinJumped = false;
  bool dimStarted = false;
  // dimLevel counts from 70 down by 0.007 per Update, so it reaches 0 after 10000 updates.
  float dimLevel = 0.0f;
  // Phases: opening flash, fade to white from 2580, flash again from 2750.
  FlashFade overlay;
  Card cards[kCardCount];
  D3DLIGHT8 topLight{};
  D3DLIGHT8 orbitLightA{};
  D3DLIGHT8 orbitLightB{};
  D3DMATERIAL8 carouselMaterial{};
  D3DXMATRIX identityMatrix;
};

CarouselState state;

const D3DXVECTOR3 kOrbitOffsetA(20.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kOrbitOffsetB(-20.0f, 0.0f, 0.0f);
// These are handed to AdvanceFlashFade as the overlay's phase changes.
constexpr std::uint32_t kFadeThresholds[] = {2580, 2750};

// Both orbit lights share these settings; their positions are set each frame by MoveOrbitLights.
D3DLIGHT8 OrbitLight() {
  D3DLIGHT8 light = WhiteLight(D3DLIGHT_POINT, 1.0f);
  light.Range = 50.0f;
  light.Attenuation2 = 0.004f;
  return light;
}

// The top light sits 5 above the centre with range 10 and constant attenuation only.
void Init() {
  state.topLight = WhiteLight(D3DLIGHT_POINT, 1.0f);
  state.topLight.Position = {0.0f, 5.0f, 0.0f};
  state.topLight.Range = 10.0f;
  state.topLight.Attenuation0 = 1.0f;
  state.orbitLightA = OrbitLight();
  state.orbitLightB = OrbitLight();
  state.carouselMaterial = WhiteMaterial(50.0f);
  D3DXMatrixIdentity(&state.identityMatrix);
}

// Cards drift and fade even before they start, but RenderCard resets x and fadeIn at the start.
void Update() {
  state.spinX += 0.00036f;
  state.spinY += 0.00024f;
  state.spinZ -= 0.0003f;
  StepFlashFade(state.overlay);
  state.dimLevel -= 0.007f;
  for (int c = 0; c < kCardCount; ++c) {
    Card& card = state.cards[c];
    card.fadeIn += 0.1f;
    card.fadeOut -= 0.1f;
    card.x += kCards[c].driftPerMs;
  }
}

// The second section continues from parameters jumped once, far ahead.
void PassSectionSwitchAndDimStart(std::uint32_t songPos) {
  // secondSection is never set back to 0, so the jump below runs once.
  if (songPos > 2750) state.secondSection = 1;
  if (state.secondSection == 1 && !state.spinJumped) {
    state.spinJumped = true;
    state.spinX += 234.0f;
    state.spinY += 24.0f;
    state.spinZ += 2664.0f;
  }
  // Dimming starts once, at 70. Before that, the Update decrements push dimLevel negative and the
  // else branch clamps it back to 0.
  if (songPos > 3100 && !state.dimStarted) {
    state.dimStarted = true;
    state.dimLevel = 70.0f;
  } else if (state.dimLevel < 0.0f) {
    state.dimLevel = 0.0f;
  }
}

// Lights 0 to 2 are enabled and light 3 is switched off.
void SetLights() {
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.carouselMaterial);
  Device->SetLight(0, &state.topLight);
  Device->SetLight(1, &state.orbitLightA);
  Device->SetLight(2, &state.orbitLightB);
  Device->LightEnable(0, TRUE);
  Device->LightEnable(1, TRUE);
  Device->LightEnable(2, TRUE);
  Device->LightEnable(3, FALSE);
}

// Light A circles at radius 20 with 8 × spinY, and B circles opposite with 7 × spinX.
void MoveOrbitLights() {
  state.orbitLightA.Position = TurnedAboutY(kOrbitOffsetA, 8.0f * state.spinY);
  state.orbitLightB.Position = TurnedAboutY(kOrbitOffsetB, 7.0f * state.spinX);
}

void DrawCentrePieces() {
  MatrixStack->LoadIdentity();
  StackRotateY(state.spinY);
  SetWorldFromStack();
  Device->SetTexture(0, TextureBank[Tex01]);
  MeshBank[Mesh021]->DrawSubset(0);
  Device->SetTexture(0, TextureBank[TexTex3]);
  MeshBank[Mesh022]->DrawSubset(0);
}

// The dimmed light colours take effect with the next frame's SetLight.
void SetCarouselStrength() {
  if (state.dimStarted) {
    Device->SetRenderState(D3DRS_TEXTUREFACTOR, WhiteTextureFactor(state.dimLevel));
    // The factor is 1/70, so the light level is dimLevel / 70: 1.0 at the start of the dim and 0.5
    // at 35.
    const float k = state.dimLevel * 0.014285714f;
    for (D3DLIGHT8* light : {&state.topLight, &state.orbitLightA, &state.orbitLightB}) {
      light->Diffuse.r = light->Diffuse.g = light->Diffuse.b = k;
      light->Specular.r = light->Specular.g = light->Specular.b = k;
    }
  } else {
    Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x46FFFFFFu);
  }
}

// Depth writes and lighting are off. Plane i turns at (i + 1) × spinY, and its y offset is 0.5 × i
// − 1, from −1 for i = 0 to 0.5 for i = 3.
void DrawCarousel() {
  Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetTexture(0, TextureBank[TexTex3]);
  for (int i = 0; i < 4; ++i) {
    MatrixStack->LoadIdentity();
    StackRotateY(static_cast<float>(i + 1) * state.spinY);
    MatrixStack->Scale(6.0f, 6.0f, 6.0f);
    MatrixStack->Translate(0.0f, 0.5f * static_cast<float>(i) - 1.0f, 0.0f);
    SetWorldFromStack();
    MeshBank[MeshPlane]->DrawSubset(0);
  }
}

// The second sphere turns twice as fast as the first.
void DrawSpheres() {
  SetPerspective(2.2439950f, 100.0f);
  Device->SetTexture(0, TextureBank[TexCircle]);
  MatrixStack->LoadIdentity();
  StackRotateY(state.spinY);
  SetWorldFromStack();
  MeshBank[MeshPallo]->DrawSubset(0);
  Device->SetTexture(0, TextureBank[TexTex3]);
  MatrixStack->LoadIdentity();
  StackRotateY(2.0f * state.spinY);
  SetWorldFromStack();
  MeshBank[MeshPallo]->DrawSubset(0);
}

// Each card fades in from its start key, fades out from half-way and is gone after its
// duration; a card whose start and end both pass between two frames is never drawn.
void RenderCard(int c, std::uint32_t songPos) {
  const CardLayout& layout = kCards[c];
  Card& card = state.cards[c];
  if (songPos > layout.startKey && !card.started) {
    card.active = true;
    card.x = 0.0f;
    card.fadeIn = 0.0f;
    card.started = true;
  }
  // At the midpoint the card switches from fadeIn to fadeOut, starting at 255.
  if (songPos > layout.startKey + kCardDuration / 2 && !card.pastMid) {
    card.fadeOut = 255.0f;
    card.pastMid = true;
  }
  // active is never set true again after this.
  if (songPos > layout.startKey + kCardDuration) card.active = false;
  if (!card.active) return;

  // The camera looks straight down z at the card's own x and height, so the drift pans across the
  // card.
  SetLookAtView(D3DXVECTOR3(card.x, layout.height, -10.0f),
                D3DXVECTOR3(card.x, layout.height, 0.0f));
  MatrixStack->LoadIdentity();
  SetWorldFromStack();
  // The clamps keep the texture factor within 0 to 255.
  if (card.fadeIn > 255.0f) card.fadeIn = 255.0f;
  if (card.fadeOut < 0.0f) card.fadeOut = 0.0f;
  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         WhiteTextureFactor(card.pastMid ? card.fadeOut : card.fadeIn));
  Device->SetTexture(0, TextureBank[layout.texture]);
  MeshBank[MeshPlane4x1]->DrawSubset(0);
}

// PassSectionSwitchAndDimStart must come first, so the flags and dimLevel are current before
// anything is drawn.
void Render() {
  const std::uint32_t songPos = DemoClock.SongPos;
  PassSectionSwitchAndDimStart(songPos);
  SetLights();

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  SetLookAtView(D3DXVECTOR3(0.0f, 10.0f * std::sin(state.spinX), 5.0f * std::sin(state.spinZ) - 30.0f),
                D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(1.5707964f, 100.0f);
  // This runs after SetLights, so the new positions reach the device with the next frame.
  MoveOrbitLights();
  DrawCentrePieces();

  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  SetStageToFactorAlpha();
  SetCarouselStrength();
  DrawCarousel();

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  SetStageToModulateDiffuse();
  DrawSpheres();

  // Depth writes are turned back on here because DrawCarousel turned them off.
  Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetPerspective(0.7853982f, 100.0f);
  for (int c = 0; c < kCardCount; ++c) RenderCard(c, songPos);

  Device->SetRenderState(D3DRS_TEXTUREFACTOR,
                         AdvanceFlashFade(state.overlay, kFadeThresholds, songPos));
  SetOverlayCamera(state.identityMatrix);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // From 3000 the overlay's states are still set, but the plane is no longer drawn.
  if (songPos < 3000) {
    // The plane is drawn only before song position 3000.
    DrawOverlayPlane();
  } else {
    PlaceOverlayPlane();
  }

  SetStageToModulateDiffuse();
}

}  // namespace

// Any command other than init, render and update is ignored.
void ClosingCarouselScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
