// The reference rasterizer (being written): draws nothing yet.
#include "platform/raster/rasterizer.h"

namespace {
class ReferenceRasterizer final : public Rasterizer {
 public:
  void DrawTriangles(const PipelineState&, const D3DMeshVertex*, std::uint32_t,
                     const std::uint32_t*, std::uint32_t, Framebuffer&) override {}
};
}  // namespace

std::unique_ptr<Rasterizer> MakeReferenceRasterizer() {
  return std::make_unique<ReferenceRasterizer>();
}
