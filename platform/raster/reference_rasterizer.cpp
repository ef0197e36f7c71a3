// The reference rasterizer: every pixel of each triangle's bounding box is tested against
// the three edges and, when covered, runs the whole fixed-function pixel pipeline in
// plain scalar code, in the documented order (texture stage, specular, fog, alpha test,
// depth test, blend, write). Depends on triangle_setup.h and pixel_pipeline.h.
// Slow on purpose: it is the definition the fast rasterizer is checked against.
#include <algorithm>
#include <vector>

#include "platform/raster/pixel_formats.h"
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
    const bool depthOn = s.rs(D3DRS_ZENABLE) != D3DZB_FALSE && !fb.depth.empty();
    const bool depthWrite = depthOn && s.rs(D3DRS_ZWRITEENABLE) != FALSE;
    const bool fogOn = s.rs(D3DRS_FOGENABLE) != FALSE;
    const bool wFog = ProjectionUsesWFog(s.projection);
    const bool specularOn = s.rs(D3DRS_SPECULARENABLE) != FALSE;
    const float depthSteps = DepthSteps(fb.depthFormat);
    const ChannelBits bits = TargetChannelBits(fb.colorFormat);
    const DWORD writeMask = s.rs(D3DRS_COLORWRITEENABLE);
    const Rgba fogColor = UnpackColor(s.rs(D3DRS_FOGCOLOR));

    for (int j = t.minY; j <= t.maxY; ++j) {
      for (int i = t.minX; i <= t.maxX; ++i) {
        if (!EdgeInside(t.edges[0], i, j) || !EdgeInside(t.edges[1], i, j) ||
            !EdgeInside(t.edges[2], i, j))
          continue;
        const float dx = static_cast<float>(i) - t.x0, dy = static_cast<float>(j) - t.y0;
        const float rhw = EvalPlane(t.rhw, dx, dy);
        const float w = 1.0f / rhw;
        const float zndc = EvalPlane(t.z, dx, dy);
        const Rgba diffuse{EvalPlane(t.diffuse[0], dx, dy) * w, EvalPlane(t.diffuse[1], dx, dy) * w,
                           EvalPlane(t.diffuse[2], dx, dy) * w, EvalPlane(t.diffuse[3], dx, dy) * w};
        const Rgba specular{EvalPlane(t.specular[0], dx, dy) * w,
                            EvalPlane(t.specular[1], dx, dy) * w,
                            EvalPlane(t.specular[2], dx, dy) * w,
                            EvalPlane(t.specular[3], dx, dy) * w};
        const float u = EvalPlane(t.tex[0], dx, dy) * w, v = EvalPlane(t.tex[1], dx, dy) * w;

        const Rgba texel = SampleTexture(s.texture, s, u, v);
        Rgba color = CombineStage0(s, diffuse, specular, texel);
        if (specularOn) {
          color.r = std::min(1.0f, color.r + specular.r);
          color.g = std::min(1.0f, color.g + specular.g);
          color.b = std::min(1.0f, color.b + specular.b);
        }
        if (fogOn) {
          const float f = TableFogFactor(s, wFog, zndc, w);
          color.r = f * color.r + (1.0f - f) * fogColor.r;
          color.g = f * color.g + (1.0f - f) * fogColor.g;
          color.b = f * color.b + (1.0f - f) * fogColor.b;
        }
        if (!AlphaTestPasses(s, color.a)) continue;

        const std::size_t at = static_cast<std::size_t>(j) * fb.width + i;
        const float depth = QuantizeDepth(ViewportDepth(s.viewport, zndc), depthSteps);
        if (depthOn && !CompareDepth(s.rs(D3DRS_ZFUNC), depth, fb.depth[at])) continue;

        const Rgba out = BlendPixel(s, color, fb.color[at]);
        std::uint32_t packed = QuantizeColor(out.r, out.g, out.b, bits);
        if ((writeMask & 7u) != 7u) {
          std::uint32_t keep = 0;
          if (!(writeMask & 1u)) keep |= 0xFF0000u;
          if (!(writeMask & 2u)) keep |= 0x00FF00u;
          if (!(writeMask & 4u)) keep |= 0x0000FFu;
          packed = (packed & ~keep) | (fb.color[at] & keep);
        }
        fb.color[at] = packed;
        if (depthWrite) fb.depth[at] = depth;
      }
    }
  }

  std::vector<ShadedVertex> shaded_;
  std::vector<ScreenTriangle> triangles_;
};

}  // namespace

std::unique_ptr<Rasterizer> MakeReferenceRasterizer() {
  return std::make_unique<ReferenceRasterizer>();
}
