// Textures from JPEG data: D3DXCreateTextureFromFileInMemoryEx, and the decoding step
// alone for tools and fuzzing.
// Depends on platform/d3d8/d3d8.h and libjpeg-turbo (decompression only).
// Limits: JPEG only; one level; formats X8R8G8B8 and A8R8G8B8 (JPEGs carry no alpha, so
// alpha is 255); filters D3DX_FILTER_LINEAR (also what D3DX_DEFAULT selects) and
// D3DX_FILTER_POINT; no colour key, no palette; at most 4096 pixels a side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/errors.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_TGA = 2, D3DXIFF_PNG = 3, D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY;

// Creates a one-level texture from JPEG bytes. Width/height D3DX_DEFAULT or 0 take the
// image's size; every size is rounded up to a power of two and the image resampled to it
// with `filter`. D3DFMT_UNKNOWN gives X8R8G8B8. Corrupt data fails with
// D3DXERR_INVALIDDATA (the process never exits on bad data).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture);

// An image as 0xAARRGGBB pixels, row by row from the top.
struct DecodedImage {
  UINT width = 0;
  UINT height = 0;
  std::vector<std::uint32_t> pixels;
};

// Decodes JPEG bytes (greyscale or colour) to opaque pixels. False with `error` set
// when the data is not a JPEG, is corrupt or truncated, or the image is too large.
bool DecodeJpeg(const void* data, std::size_t size, DecodedImage& image, std::string& error);
