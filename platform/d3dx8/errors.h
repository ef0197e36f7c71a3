// Result codes of the D3DX layer beyond the device's own. Depends on platform/d3d8/d3d8.h.
#pragma once

#include "platform/d3d8/d3d8.h"

constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);
constexpr HRESULT D3DXERR_LOADEDMESHHASNODATA = MAKE_D3DHRESULT(2906);
