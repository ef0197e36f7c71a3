// Banners over spinning spheres: four copies of the ball, each turning and scrolling its
// texture at its own rate, added under one point light whose brightness rises and later
// falls; over them five banners appear one after another, fade in, drift sideways, fade
// out and vanish.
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

constexpr int kBannerCount = 5;

struct BannersOverSpheresState {
  float sphereTurnX = 0.0f;
  float sphereTurnY = 0.0f;
  float sphereTurnZ = 0.0f;
  float glowIn = 0.0f;   // light level before SongPos 420
  float glowOut = 0.0f;  // light level from SongPos 420 on
  bool glowOutStarted = false;
  bool texturesPrimed = false;
  FadingCaption banners[kBannerCount];
  D3DLIGHT8 sphereLight{};
  D3DMATERIAL8 sphereMaterial{};
  D3DXMATRIX identityMatrix;
};

BannersOverSpheresState state;

constexpr std::uint32_t kBannerLength = 80;

const CaptionLayout kBanners[kBannerCount] = {
    {340, kBannerLength, 10.0f, 1.0f, 25.0f, TexC1},
    {350, kBannerLength, 10.0f, 2.5f, 25.0f, TexC2},
    {360, kBannerLength, 10.0f, 4.0f, 25.0f, TexC3},
    {370, kBannerLength, 10.0f, 5.5f, 25.0f, TexC4},
    {380, kBannerLength, 10.0f, 7.0f, 25.0f, TexC5},
};

void Init() {
  // Dark until render raises its level.
  D3DLIGHT8& light = state.sphereLight;
  light = WhiteLight(D3DLIGHT_POINT, 0.0f);
  light.Range = 100.0f;
  light.Attenuation2 = 0.001f;

  state.sphereMaterial = WhiteMaterial(50.0f);

  D3DXMatrixIdentity(&state.identityMatrix);

  for (FadingCaption& banner : state.banners) {
    banner.started = false;
    banner.fading = false;
    banner.visible = false;
  }
}

void Update() {
  state.sphereTurnX += 0.00036f;
  state.sphereTurnY += 0.00024f;
  state.sphereTurnZ -= 0.0003f;
  state.glowIn += 0.00015f;
  state.glowOut -= 0.0002f;
  for (FadingCaption& banner : state.banners) {
    banner.alphaIn += 0.3f;
    banner.alphaOut -= 0.3f;
  }
  state.banners[0].drift += 0.0002f;
  state.banners[1].drift -= 0.0002f;
  state.banners[2].drift += 0.0002f;
  state.banners[3].drift -= 0.0002f;
  state.banners[4].drift += 0.0002f;
}

void Render() {
  const std::uint32_t songPos = DemoClock.SongPos;
  D3DLIGHT8& light = state.sphereLight;

  // Binds every banner texture once before it is first needed.
  if (!state.texturesPrimed) {
    state.texturesPrimed = true;
    for (const CaptionLayout& banner : kBanners) Device->SetTexture(0, TextureBank[banner.texture]);
  }

  // The light goes to the device before its level is recomputed below, so each frame is
  // lit with the level of the frame before.
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetMaterial(&state.sphereMaterial);
  Device->SetLight(0, &light);
  Device->LightEnable(0, TRUE);

  Device->SetRenderState(D3DRS_LIGHTING, TRUE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  SetLookAtView(D3DXVECTOR3(0.0f, 0.0f, -45.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetPerspective(2.243995f, 100.0f);

  float level;
  if (songPos < 420) {
    if (state.glowIn > 1.0f) state.glowIn = 1.0f;
    level = state.glowIn;
  } else {
    if (!state.glowOutStarted) {
      state.glowOutStarted = true;
      state.glowOut = 1.0f;
    } else if (state.glowOut < 0.0f) {
      state.glowOut = 0.0f;
    }
    level = state.glowOut;
  }
  light.Diffuse.r = level;
  light.Diffuse.g = level;
  light.Diffuse.b = level;
  light.Specular.r = level;
  light.Specular.g = level;
  light.Specular.b = level;

  Device->SetTexture(0, TextureBank[TexScan2]);
  for (int i = 1; i <= 4; ++i) {
    const auto layer = static_cast<float>(i);
    SetTextureShift(0.0f, state.sphereTurnX * layer * -0.1f);

    StackRockingLayer(state.sphereTurnX, state.sphereTurnY, state.sphereTurnZ, layer);
    SetWorldFromStack();

    MeshBank[MeshPallo]->DrawSubset(0);
  }
  Device->SetTransform(D3DTS_TEXTURE0, &state.identityMatrix);

  SetStageToFactorAlpha();
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  SetPerspective(0.7853982f, 100.0f);

  for (int k = 0; k < kBannerCount; ++k) RenderFadingCaption(state.banners[k], kBanners[k], songPos);

  SetStageToModulateDiffuse();
}

}  // namespace

void BannersOverSpheresScene(std::int32_t command) {
  switch (command) {
    case SceneInit: Init(); break;
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
