// The copy of a presented picture into a window's client-area picture, shared by the
// desktop and browser PresentToWindow. Depends on client_picture.h. Limits: nearest-pixel
// stretching only; the caller makes sure `client` holds clientWidth x clientHeight pixels.
#include "platform/win32/client_picture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

RECT Clip(const RECT* r, int width, int height) {
  RECT full{0, 0, width, height};
  if (!r) return full;
  return RECT{std::max<LONG>(r->left, 0), std::max<LONG>(r->top, 0),
              std::min<LONG>(r->right, width), std::min<LONG>(r->bottom, height)};
}

}  // namespace

void CopyToClientPicture(std::uint32_t* client, int clientWidth, int clientHeight,
                         const std::uint32_t* pixels, int width, int height, const RECT* src,
                         const RECT* dst) {
  RECT from = Clip(src, width, height);
  RECT to = Clip(dst, clientWidth, clientHeight);
  LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
  LONG toW = to.right - to.left, toH = to.bottom - to.top;
  if (fromW <= 0 || fromH <= 0 || toW <= 0 || toH <= 0) return;
  // Nearest-pixel stretch; equal sizes (the show's case) copy pixel for pixel. The source
  // column of each target column is worked out once, not once a row.
  std::vector<LONG> columns;
  if (fromW != toW)
    for (LONG x = 0; x < toW; ++x)
      columns.push_back(from.left + static_cast<LONG>(static_cast<long long>(x) * fromW / toW));
  for (LONG y = 0; y < toH; ++y) {
    LONG sy = from.top + static_cast<LONG>(static_cast<long long>(y) * fromH / toH);
    const std::uint32_t* row = pixels + static_cast<std::size_t>(sy) * width;
    std::uint32_t* out = client + static_cast<std::size_t>(to.top + y) * clientWidth + to.left;
    if (fromW == toW) {
      const std::uint32_t* in = row + from.left;
      for (LONG x = 0; x < toW; ++x) out[x] = in[x] & 0x00FFFFFFu;
    } else {
      for (LONG x = 0; x < toW; ++x)
        out[x] = row[columns[static_cast<std::size_t>(x)]] & 0x00FFFFFFu;
    }
  }
}
