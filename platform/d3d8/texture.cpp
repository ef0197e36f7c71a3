// Textures: levels stored in their own format for LockRect, the top level kept expanded
// for the samplers. Depends on device_impl.h and raster/pixel_formats.h.
#include <algorithm>

#include "platform/d3d8/device_impl.h"
#include "platform/raster/pixel_formats.h"

// Builds the mip chain by halving each side, never below 1, until `levels` are made. A `levels` of
// 0 continues to 1x1. For example, 8x2 with 0 gives 8x2, 4x1, 2x1 and 1x1. Asking for more levels
// than fit also stops at 1x1.
TextureImpl::TextureImpl(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                         DWORD usage, std::weak_ptr<RenderBackend> backend)
    : format_(format), pool_(pool), usage_(usage), backend_(std::move(backend)) {
  UINT w = width, h = height;
  const int bpp = BytesPerPixel(format);
  for (UINT i = 0; levels == 0 || i < levels; ++i) {
    levels_.push_back(Level{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * bpp)});
    if (w == 1 && h == 1) break;
    w = std::max<UINT>(1, w / 2);
    h = std::max<UINT>(1, h / 2);
  }
  // The top level starts zeroed, so every sampled texel is the expansion of a zero texel.
  const std::uint8_t zero[4] = {};
  // The sampled copy mirrors level 0 from the start, so a texture that is bound before any lock
  // still samples defined texels.
  sampled_.width = static_cast<int>(levels_[0].width);
  sampled_.height = static_cast<int>(levels_[0].height);
  sampled_.texels.assign(std::size_t{levels_[0].width} * levels_[0].height, ExpandTexel(zero, format));
  ++generation_;
  // The back end is held weakly, so a texture that outlives its device only skips the
  // notification.
  if (auto b = backend_.lock()) b->TextureChanged(*this);
}

ULONG TextureImpl::AddRef() { return ++refs_; }

ULONG TextureImpl::Release() {
  const ULONG left = --refs_;
  // The object deletes itself on the last Release. The returned count is read from a local because
  // members are gone by then.
  if (left == 0) delete this;
  return left;
}

DWORD TextureImpl::GetLevelCount() { return static_cast<DWORD>(levels_.size()); }

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage_, pool_,
                          static_cast<UINT>(l.bytes.size()), D3DMULTISAMPLE_NONE, l.width, l.height};
  return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level >= levels_.size() || !locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  // A level can be locked only once until unlocked. A second LockRect fails without touching the
  // first lock.
  if (l.locked) return D3DERR_INVALIDCALL;
  const int bpp = BytesPerPixel(format_);
  std::size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
      return D3DERR_INVALIDCALL;
    // The pitch is always the full row, and pBits points at the rectangle's corner. For example,
    // for width 64, 2 bytes per pixel and rect left 8 top 4, the offset is (4*64+8)*2 = 528 and
    // the pitch is 128. The flags are not read.
    offset = (static_cast<std::size_t>(rect->top) * l.width + rect->left) * bpp;
  }
  l.locked = true;
  locked->Pitch = static_cast<INT>(l.width * bpp);
  locked->pBits = l.bytes.data() + offset;
  return D3D_OK;
}

HRESULT TextureImpl::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  levels_[level].locked = false;
  // Only unlocking the top level refreshes the sampled copy and the generation. Writes to lower
  // levels change nothing that is drawn or traced.
  if (level == 0) RefreshSampled();
  return D3D_OK;
}

// A null name is stored as empty, which the trace then writes as an automatic textureN name.
void TextureImpl::SetTraceName(const char* name) { traceName_ = name ? name : ""; }

void TextureImpl::RefreshSampled() {
  const Level& top = levels_[0];
  sampled_.width = static_cast<int>(top.width);
  // The whole top level is expanded again, whatever rectangle was locked. For example, a 256x256
  // texture expands all 65536 texels even after a one-texel lock.
  sampled_.height = static_cast<int>(top.height);
  sampled_.texels.resize(static_cast<std::size_t>(top.width) * top.height);
  ExpandTexels(top.bytes.data(), sampled_.texels.size(), format_, sampled_.texels.data());
  // The bump tells the trace recorder to write the texels out again. TextureChanged lets a GPU
  // back end upload them once here rather than while drawing.
  ++generation_;
  if (auto b = backend_.lock()) b->TextureChanged(*this);
}
