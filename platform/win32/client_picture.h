// Copying a presented picture into a window's client-area picture, as PresentToWindow does
// before the layer shows it. Depends on wintypes.h.
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

// Copies `src` of a width x height 0x00RRGGBB picture onto `dst` of the clientWidth x
// clientHeight picture `client` (null rectangles: the whole picture), both clipped to
// their pictures, stretched by nearest pixel where the sizes differ; the top byte of each
// copied pixel is cleared. Nothing is copied where either rectangle is empty.
void CopyToClientPicture(std::uint32_t* client, int clientWidth, int clientHeight,
                         const std::uint32_t* pixels, int width, int height, const RECT* src,
                         const RECT* dst);
