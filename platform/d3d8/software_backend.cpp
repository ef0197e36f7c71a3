// The software back end: a Framebuffer in memory drawn by the reference or the fast
// rasterizer; Present hands the pixels to the present handler, read-back copies them.
// Depends on render_backend.h, device_impl.h (textures, hooks) and platform/raster.
#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/render_backend.h"
#include "platform/raster/pixel_formats.h"

namespace {

// Owns the pixels in memory. Every call arrives in target pixels, already scaled by the device.
class SoftwareBackend final : public RenderBackend {
 public:
  // The rasterizer is chosen once, at construction. A later D3DForceRasterizer or thread-count
  // change affects only back ends made afterwards.
  SoftwareBackend(const BackendTarget& target, D3DDEVTYPE type)
      : target_(target),
        framebuffer_(MakeFramebuffer(target.width, target.height, target.colorFormat, target.depthFormat)),
        rasterizer_(MakeRasterizerFor(type)) {}

  const BackendTarget& target() const override { return target_; }

  void Clear(const D3DRECT* rects, int count, DWORD flags, D3DCOLOR color, float z) override {
    // The colour's alpha byte is dropped. Red, green and blue are quantised to the target's
    // channel bits and z to the depth format's steps, so a clear matches what drawing would store.
    const std::uint32_t packed =
        QuantizeColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                      (color & 0xFF) / 255.0f, TargetChannelBits(framebuffer_.colorFormat));
    const float depth = QuantizeDepth(z, DepthSteps(framebuffer_.depthFormat));
    for (int i = 0; i < count; ++i) {
      const D3DRECT& r = rects[i];
      // The rectangles are not clipped here: they must already lie inside the target, with x2 and
      // y2 exclusive. For example, {0,0,4,2} fills 4 pixels in each of rows 0 and 1.
      for (LONG y = r.y1; y < r.y2; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * framebuffer_.width;
        if (flags & D3DCLEAR_TARGET)
          std::fill(framebuffer_.color.begin() + row + r.x1, framebuffer_.color.begin() + row + r.x2, packed);
        if (flags & D3DCLEAR_ZBUFFER)
          std::fill(framebuffer_.depth.begin() + row + r.x1, framebuffer_.depth.begin() + row + r.x2, depth);
      }
    }
  }

  void DrawTriangles(const PipelineState& state, const TextureImpl* texture,
                     const D3DMeshVertex* vertices, std::uint32_t vertexCount,
                     const std::uint32_t* indices, std::uint32_t triangleCount) override {
    // Works on a copy so the caller's state keeps its own texture pointer. The rasterizer samples
    // only the texture's expanded top level.
    PipelineState s = state;
    s.texture = texture ? &texture->sampled() : nullptr;
    rasterizer_->DrawTriangles(s, vertices, vertexCount, indices, triangleCount, framebuffer_);
  }

  void Present(HWND window, const RECT* src, const RECT* dst, bool fullScreen) override {
    // Hands over the framebuffer's colour memory directly. The handler sees the full target size,
    // not the caller's size.
    CallPresentHandler(window, framebuffer_.color.data(), framebuffer_.width, framebuffer_.height,
                       src, dst, fullScreen);
  }

  void ReadBack(std::vector<std::uint32_t>& pixels) override { pixels = framebuffer_.color; }

  void StartReadBack() override {
    // Two pending copies are the limit. A third start drops the oldest, unread, frame.
    if (pending_.size() == 2) pending_.pop_front();
    std::vector<std::uint32_t> copy;
    // Takes a spare buffer if one exists, so that once frames are flowing no new allocation is
    // needed. The swap leaves the spare's memory in `copy`, and assign then overwrites its
    // contents.
    if (!spare_.empty()) copy.swap(spare_.back()), spare_.pop_back();
    copy.assign(framebuffer_.color.begin(), framebuffer_.color.end());  // reuses the spare's memory
    pending_.push_back(std::move(copy));
  }

  bool FinishReadBack(std::vector<std::uint32_t>& pixels) override {
    if (pending_.empty()) return false;
    // Swapping gives the caller the oldest frame and takes back the caller's previous buffer. That
    // buffer is kept as a spare, up to two, for the next StartReadBack.
    pixels.swap(pending_.front());
    if (spare_.size() < 2) spare_.push_back(std::move(pending_.front()));
    pending_.pop_front();
    return true;
  }

 private:
  BackendTarget target_;
  Framebuffer framebuffer_;
  std::unique_ptr<Rasterizer> rasterizer_;
  std::deque<std::vector<std::uint32_t>> pending_;  // copies taken by StartReadBack
  std::vector<std::vector<std::uint32_t>> spare_;    // buffers handed back, reused
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSoftwareBackend(const BackendTarget& target, D3DDEVTYPE type) {
  return std::make_unique<SoftwareBackend>(target, type);
}
