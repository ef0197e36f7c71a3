// Ring column: ten flat rings stacked along the vertical axis, each turning about it at its
// own rate and stretched to its own size, added onto the black background. The glowing
// sphere scene draws over it in the same frames and starts from the states left here.
#include <cmath>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"
#include "scenes/scene_transforms.h"
#include "scenes/scenes.h"

namespace {

struct RingColumnState {
  float angleP = 0.0f;
  float angleQ = 0.0f;
  float angleW = 0.0f;
};

RingColumnState state;

constexpr int kRingCount = 10;

// The lower five rings grow by half a unit each; the upper five repeat the sizes of the
// ring at half their index.
float RingScale(int ring) {
  if (ring < 5) return 1.0f + 0.5f * static_cast<float>(ring);
  return 1.0f + 0.5f * static_cast<float>(ring / 2);
}

void Update() {
  state.angleP += 0.00036f;
  state.angleQ += 0.00024f;
  state.angleW -= 0.0003f;
}

void Render() {
  const float p = state.angleP;
  const float q = state.angleQ;
  const float w = state.angleW;

  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Device->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  SetLookAtView(D3DXVECTOR3(5.0f, 5.0f * std::sin(q), 5.0f * std::sin(w / 4.0f)),
                D3DXVECTOR3(0.0f, 10.0f * std::sin(q / 2.0f), 0.0f));
  SetPerspective(1.5707964f, 100.0f);

  Device->SetTexture(0, TextureBank[TexCircle]);
  for (int i = 0; i < kRingCount; ++i) {
    // Left to right in float32: a different order moves the large angles by a float step.
    const float turn = 0.2f * static_cast<float>(i + 1) * p + static_cast<float>(466 * i);
    const float scale = RingScale(i);
    MatrixStack->LoadIdentity();
    StackRotateY(turn);
    MatrixStack->Scale(scale, scale, 1.0f);
    MatrixStack->Translate(0.0f, static_cast<float>(3 * i - 10), 0.0f);
    SetWorldFromStack();
    MeshBank[MeshPlane]->DrawSubset(0);
  }
}

}  // namespace

void RingColumnScene(std::int32_t command) {
  switch (command) {
    case SceneRender: Render(); break;
    case SceneUpdate: Update(); break;
    default: break;
  }
}
