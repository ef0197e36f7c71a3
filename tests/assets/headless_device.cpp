/*
 * Sets the shared Direct3D and Device globals to a Direct3D 8 object and a windowed 640x480
 * reference-rasterizer device with a 16-bit depth buffer, and releases both again. ok() checks
 * only Device.
 */
#include "tests/assets/headless_device.h"

#include "platform/d3d8/d3d8.h"

HeadlessDevice::HeadlessDevice() {
  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!Direct3D) return;
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.BackBufferWidth = 640;
  params.BackBufferHeight = 480;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, nullptr,
                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &Device);
}

HeadlessDevice::~HeadlessDevice() {
  // Releases the device first, then the object that made it, and nulls both so no later code uses
  // them.
  if (Device) Device->Release();
  if (Direct3D) Direct3D->Release();
  Device = nullptr;
  Direct3D = nullptr;
}
