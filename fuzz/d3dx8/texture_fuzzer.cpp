// Feeds arbitrary bytes to texture creation as the texture bank calls it.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx8/texture.h"
#include "tests/d3dx8/fake_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakeDevice device;
  IDirect3DTexture8* texture = nullptr;
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      &device, data, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
      D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture);
  if (SUCCEEDED(hr)) texture->Release();
  return 0;
}
