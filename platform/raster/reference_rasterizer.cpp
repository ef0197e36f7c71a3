// The reference rasterizer: every pixel of each triangle's bounding box is tested against
// the three edges and, when covered, runs the whole fixed-function pixel pipeline in
// plain scalar code, in the documented order (texture stage, specular, fog, alpha test,
// depth test, blend, write). Depends on triangle_setup.h and pixel_pipeline.h.
// Slow on purpose: it is the definition the fast rasterizer is checked against.
#include <vector>

#include "platform/raster/pixel_pipeline.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/triangle_setup.h"

namespace {

class ReferenceRasterizer final : public Rasterizer {
 public:
  void DrawTriangles(const PipelineState& state, const D3DMeshVertex* vertices,
                     std::uint32_t vertexCount, const std::uint32_t* indices,
                     std::uint32_t triangleCount, Framebuffer& target) override {
    SetupTriangles(state, vertices, vertexCount, indices, triangleCount, shaded_, triangles_);
    for (const ScreenTriangle& t : triangles_) DrawTriangle(state, t, target);
  }

 private:
  static void DrawTriangle(const PipelineState& s, const ScreenTriangle& t, Framebuffer& fb) {
    const PixelSetup setup = MakePixelSetup(s, fb);
    for (int j = t.minY; j <= t.maxY; ++j)
      for (int i = t.minX; i <= t.maxX; ++i)
        if (EdgeInside(t.edges[0], i, j) && EdgeInside(t.edges[1], i, j) &&
            EdgeInside(t.edges[2], i, j))
          ShadePixel(s, setup, t, i, j, fb);
  }

  std::vector<ShadedVertex> shaded_;
  std::vector<ScreenTriangle> triangles_;
};

}  // namespace

std::unique_ptr<Rasterizer> MakeReferenceRasterizer() {
  return std::make_unique<ReferenceRasterizer>();
}
