// D3DXCreateTextureFromFileInMemoryEx for JPEG data: decode, resize to powers of two,
// create the texture on the device and fill its one level.
#include <cstring>

#include "platform/d3dx8/texture.h"
#include "platform/d3dx8/texture_resample.h"

namespace {

// Doubles from 1 until it reaches n, so 0 and 1 give 1, 300 gives 512, and a power of two comes
// back unchanged.
UINT RoundUpToPowerOfTwo(UINT n) {
  UINT p = 1;
  while (p < n) p <<= 1;
  return p;
}

bool IsDefaultSize(UINT n) { return n == 0 || n == D3DX_DEFAULT; }

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD /*mipFilter*/,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture8** texture) {
  // The argument checks run before *texture is written; from the next line on, every failure
  // leaves it null.
  if (!device || !srcData || srcDataSize == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_X8R8G8B8;  // a JPEG's own format
  if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  if (mipLevels != 1) return D3DERR_INVALIDCALL;
  // The low 16 bits choose the filter kind and any higher flag bits are dropped; D3DX_DEFAULT
  // counts as linear.
  const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_LINEAR : (filter & 0xFFFFu);
  if (kind != D3DX_FILTER_LINEAR && kind != D3DX_FILTER_POINT) return D3DERR_INVALIDCALL;

  DecodedImage image;
  std::string error;
  if (!DecodeJpeg(srcData, srcDataSize, image, error)) return D3DXERR_INVALIDDATA;
  if (srcInfo) {
    *srcInfo = D3DXIMAGE_INFO{image.width, image.height, 1, 1, D3DFMT_X8R8G8B8, D3DXIFF_JPG};
  }

  // For example, a 300x200 image with default sizes gives a 512x256 texture, and an explicit width
  // of 600 gives 1024.
  const UINT texWidth = RoundUpToPowerOfTwo(IsDefaultSize(width) ? image.width : width);
  const UINT texHeight = RoundUpToPowerOfTwo(IsDefaultSize(height) ? image.height : height);
  // The limit is checked after rounding, so a 4097-pixel side, which rounds to 8192, is refused.
  if (texWidth > 4096 || texHeight > 4096) return D3DERR_INVALIDCALL;
  // At its own size an image resamples to itself, so it is taken as it is.
  std::vector<std::uint32_t> texels =
      texWidth == image.width && texHeight == image.height ? std::move(image.pixels)
      : kind == D3DX_FILTER_LINEAR
          ? ResampleLinear(image.pixels, image.width, image.height, texWidth, texHeight)
          : ResamplePoint(image.pixels, image.width, image.height, texWidth, texHeight);
  // Colour-keyed texels become transparent black.
  if (colorKey != 0) {
    // The whole 32-bit texel is compared, alpha included; decoded texels are opaque, so only a key
    // with alpha 0xFF can match.
    for (std::uint32_t& t : texels)
      if (t == colorKey) t = 0;
  }

  IDirect3DTexture8* created = nullptr;
  HRESULT hr = device->CreateTexture(texWidth, texHeight, 1, usage, format, pool, &created);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = created->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  // Rows are copied one at a time because the locked pitch may be wider than texWidth * 4 bytes;
  // both allowed formats take 4 bytes a texel.
  for (UINT y = 0; y < texHeight; ++y) {
    std::memcpy(static_cast<BYTE*>(locked.pBits) + std::size_t{y} * locked.Pitch,
                texels.data() + std::size_t{y} * texWidth, std::size_t{texWidth} * 4);
  }
  created->UnlockRect(0);
  *texture = created;
  return D3D_OK;
}
