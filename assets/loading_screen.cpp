// The loading picture and the device state set once for the whole show.
#include "assets/loading_screen.h"

#include "assets/banks.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"

ID3DXMatrixStack* MatrixStack = nullptr;

namespace {

// The 640x360 band in the middle of the 640x480 back buffer; never changed afterwards.
constexpr D3DVIEWPORT8 kLetterbox{0, 60, 640, 360, 0.0f, 1.0f};

void BlackOutEveryBuffer() {
  // The viewport is still the whole target, so all buffers of the swap chain go black.
  for (int i = 0; i < 3; ++i) {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

void DrawLoadingPicture() {
  Device->SetTexture(0, LoadingTexture);
  const D3DXVECTOR3 eye(10.0f, 10.0f, -25.0f), at(10.0f, 10.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  Device->SetTransform(D3DTS_VIEW, &view);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.3333334f, 0.1f, 100.0f);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
  Device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->BeginScene();
  MeshBank[MeshPlane4x1]->DrawSubset(0);
  Device->EndScene();
  Device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

bool ShowLoadingScreen() {
  Device->ShowCursor(FALSE);
  BlackOutEveryBuffer();
  Device->SetViewport(&kLetterbox);
  D3DXCreateMatrixStack(0, &MatrixStack);
  Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // The scenes scroll textures through D3DTS_TEXTURE0 and rely on this flag.
  Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  if (LoadArchiveTexture(Device, "loading.jpg", &LoadingTexture) &&
      LoadMeshFile("3d\\plane4x1.x", &MeshBank[MeshPlane4x1])) {
    DrawLoadingPicture();
  }
  return MatrixStack != nullptr;
}

void ReleaseLoadingScreen() {
  if (MatrixStack) {
    MatrixStack->Release();
    MatrixStack = nullptr;
  }
}
