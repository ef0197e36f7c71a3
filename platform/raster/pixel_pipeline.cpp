// Scalar per-pixel operations with Direct3D 8's fixed-function meanings.
// Depends on pixel_pipeline.h.
#include "platform/raster/pixel_pipeline.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// NaN fails both comparisons and so clamps to 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

Rgba Clamp(Rgba c) { return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)}; }

// Texel index along one axis after addressing; `size` > 0.
int Address(int i, int size, DWORD mode) {
  // Border addressing is treated as clamp to edge. Mirror folds the index with period 2 * size:
  // for size 4, i = 5 gives 2 and i = -1 gives 7, then 0. Wrap corrects C++'s truncating %, so i =
  // -1 with size 4 gives 3.
  switch (mode) {
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER:
      return i < 0 ? 0 : (i >= size ? size - 1 : i);
    case D3DTADDRESS_MIRROR: {
      int m = i % (2 * size);
      if (m < 0) m += 2 * size;
      return m < size ? m : 2 * size - 1 - m;
    }
    default: {
      int m = i % size;
      return m < 0 ? m + size : m;
    }
  }
}

// Brings a coordinate into a range where integer conversion is safe without changing the
// texel it addresses: wrapping has period 1, mirroring period 2, clamping saturates.
float Reduce(float u, DWORD mode) {
  // Clamp saturates to [-1, 2], which stays outside [0, 1] so that Address still clamps to the
  // same edge texel. Mirror maps into [0, 2), so 3.25 becomes 1.25. Wrap keeps the fraction, so
  // -0.25 becomes 0.75.
  if (!std::isfinite(u)) return 0.0f;
  switch (mode) {
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER:
      return u < -1.0f ? -1.0f : (u > 2.0f ? 2.0f : u);
    case D3DTADDRESS_MIRROR:
      return u - 2.0f * std::floor(u * 0.5f);
    default:
      return u - std::floor(u);
  }
}

// Texels are stored row-major, and the index is formed in size_t.
Rgba Texel(const RasterTexture& t, int x, int y) {
  return UnpackColor(t.texels[static_cast<std::size_t>(y) * t.width + x]);
}

// The low selector bits pick the source. COMPLEMENT is applied before ALPHAREPLICATE, so
// replication spreads the complemented alpha.
Rgba Argument(DWORD selector, const PipelineState& s, const Rgba& diffuse, const Rgba& specular,
              const Rgba& texel) {
  Rgba v;
  switch (selector & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: v = texel; break;
    case D3DTA_TFACTOR: v = UnpackColor(s.rs(D3DRS_TEXTUREFACTOR)); break;
    case D3DTA_SPECULAR: v = specular; break;
    default: v = diffuse; break;  // DIFFUSE, and CURRENT/TEMP, which in stage 0 are diffuse
  }
  if (selector & D3DTA_COMPLEMENT) v = {1.0f - v.r, 1.0f - v.g, 1.0f - v.b, 1.0f - v.a};
  if (selector & D3DTA_ALPHAREPLICATE) v = {v.a, v.a, v.a, v.a};
  return v;
}

// One operation on one channel; `a0` is arg0 for the three-argument ops, `alphas` the
// alphas the blend ops use.
struct BlendAlphas {
  // CombineStage0 fills both `diffuse` and `current` from the diffuse alpha, because in stage 0
  // the current colour is the diffuse colour.
  float diffuse, texture, factor, current;
};

// Results can leave [0, 1]: SUBTRACT can go negative and MODULATE4X can reach 4. CombineStage0
// clamps afterwards. For example, ADDSIGNED of 0.75 and 0.5 gives 0.75.
float Operate(DWORD op, float x, float y, float a0, const BlendAlphas& al) {
  switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return x * y;
    case D3DTOP_MODULATE2X: return 2.0f * x * y;
    case D3DTOP_MODULATE4X: return 4.0f * x * y;
    case D3DTOP_ADD: return x + y;
    case D3DTOP_ADDSIGNED: return x + y - 0.5f;
    case D3DTOP_ADDSIGNED2X: return 2.0f * (x + y - 0.5f);
    case D3DTOP_SUBTRACT: return x - y;
    case D3DTOP_ADDSMOOTH: return x + y - x * y;
    case D3DTOP_BLENDDIFFUSEALPHA: return x * al.diffuse + y * (1.0f - al.diffuse);
    case D3DTOP_BLENDTEXTUREALPHA: return x * al.texture + y * (1.0f - al.texture);
    case D3DTOP_BLENDFACTORALPHA: return x * al.factor + y * (1.0f - al.factor);
    case D3DTOP_BLENDCURRENTALPHA: return x * al.current + y * (1.0f - al.current);
    case D3DTOP_MULTIPLYADD: return a0 + x * y;
    case D3DTOP_LERP: return a0 * x + (1.0f - a0) * y;
    default: return x;  // operations the show never uses pass their first argument
  }
}

}  // namespace

// A null texture, or one with no texels across, samples as opaque white.
Rgba SampleTexture(const RasterTexture* t, const PipelineState& s, float u, float v) {
  if (!t || t->width <= 0 || t->height <= 0) return {1.0f, 1.0f, 1.0f, 1.0f};
  const DWORD addrU = s.tss(D3DTSS_ADDRESSU), addrV = s.tss(D3DTSS_ADDRESSV);
  u = Reduce(u, addrU);
  v = Reduce(v, addrV);
  // Both filters sample level 0 (no mipmaps): magnification and minification alike.
  const bool linear = s.tss(D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR;
  // The coordinates are scaled into texel units. Point sampling then takes the texel containing
  // the sample: u = 0.3 on a width of 4 gives x = 1.2, which is texel 1.
  const float x = u * static_cast<float>(t->width), y = v * static_cast<float>(t->height);
  if (!linear) {
    const int i = Address(static_cast<int>(std::floor(x)), t->width, addrU);
    const int j = Address(static_cast<int>(std::floor(y)), t->height, addrV);
    return Texel(*t, i, j);
  }
  // Texel centres sit at half-integers, hence the 0.5 offset. With width 4 and u = 0.5, x = 2
  // gives fx0 = 1 and fx = 0.5, an even mix of texels 1 and 2. With u = 0, i0 = -1 wraps to texel
  // 3 and blends it with texel 0.
  const float fxTotal = x - 0.5f, fyTotal = y - 0.5f;
  const float fx0 = std::floor(fxTotal), fy0 = std::floor(fyTotal);
  const float fx = fxTotal - fx0, fy = fyTotal - fy0;
  const int i0 = static_cast<int>(fx0), j0 = static_cast<int>(fy0);
  const int ia = Address(i0, t->width, addrU), ib = Address(i0 + 1, t->width, addrU);
  const int ja = Address(j0, t->height, addrV), jb = Address(j0 + 1, t->height, addrV);
  auto texel = [&](int i, int j) { return t->texels[static_cast<std::size_t>(j) * t->width + i]; };
  const std::uint32_t t00 = texel(ia, ja), t10 = texel(ib, ja), t01 = texel(ia, jb), t11 = texel(ib, jb);
  // The four bilinear weights always sum to 1.
  const float w00 = (1.0f - fx) * (1.0f - fy), w10 = fx * (1.0f - fy);
  const float w01 = (1.0f - fx) * fy, w11 = fx * fy;
  // Weighted sum of the channel bytes, scaled to [0, 1] once.
  auto channel = [&](int shift) {
    auto byte = [shift](std::uint32_t c) { return static_cast<float>((c >> shift) & 0xFF); };
    return (byte(t00) * w00 + byte(t10) * w10 + byte(t01) * w01 + byte(t11) * w11) / 255.0f;
  };
  // Channels are read from the 0xAARRGGBB layout: red at bit 16, green at 8, blue at 0 and alpha
  // at 24.
  return {channel(16), channel(8), channel(0), channel(24)};
}

// A disabled colour operation also skips the alpha operation, so the result is the diffuse colour
// and alpha. All three arguments are evaluated even for two-argument operations.
Rgba CombineStage0(const PipelineState& s, const Rgba& diffuse, const Rgba& specular,
                   const Rgba& texel) {
  const DWORD colorOp = s.tss(D3DTSS_COLOROP);
  if (colorOp == D3DTOP_DISABLE) return Clamp(diffuse);  // a disabled stage 0 passes diffuse
  const BlendAlphas al{diffuse.a, texel.a, UnpackColor(s.rs(D3DRS_TEXTUREFACTOR)).a, diffuse.a};
  const Rgba c1 = Argument(s.tss(D3DTSS_COLORARG1), s, diffuse, specular, texel);
  const Rgba c2 = Argument(s.tss(D3DTSS_COLORARG2), s, diffuse, specular, texel);
  const Rgba c0 = Argument(s.tss(D3DTSS_COLORARG0), s, diffuse, specular, texel);
  Rgba out;
  out.r = Operate(colorOp, c1.r, c2.r, c0.r, al);
  out.g = Operate(colorOp, c1.g, c2.g, c0.g, al);
  out.b = Operate(colorOp, c1.b, c2.b, c0.b, al);
  const DWORD alphaOp = s.tss(D3DTSS_ALPHAOP);
  if (alphaOp == D3DTOP_DISABLE) {
    // With colour enabled but alpha disabled, alpha passes through from diffuse.
    out.a = diffuse.a;
  } else {
    const Rgba a1 = Argument(s.tss(D3DTSS_ALPHAARG1), s, diffuse, specular, texel);
    const Rgba a2 = Argument(s.tss(D3DTSS_ALPHAARG2), s, diffuse, specular, texel);
    const Rgba a0 = Argument(s.tss(D3DTSS_ALPHAARG0), s, diffuse, specular, texel);
    // Only the `.a` of each alpha argument is used, so ALPHAREPLICATE changes nothing here.
    out.a = Operate(alphaOp, a1.a, a2.a, a0.a, al);
  }
  return Clamp(out);
}

// A projection whose last column is (0, 0, 0, 1) is affine. Anything else, such as a perspective
// matrix with _34 = 1 and _44 = 0, counts as using w for fog.
bool ProjectionUsesWFog(const D3DMATRIX& p) {
  return !(p._14 == 0.0f && p._24 == 0.0f && p._34 == 0.0f && p._44 == 1.0f);
}

// A result of 1 keeps the pixel's colour and 0 gives pure fog colour. For example, linear fog with
// start 10, end 100 and w = 55 gives 45 / 90 = 0.5. EXP with density 0.1 at depth 10 gives e^-1,
// about 0.37. Any other table mode returns 1, meaning no fog.
float TableFogFactor(const PipelineState& s, bool wFog, float zndc, float w) {
  const float depth = wFog ? w : zndc;
  const float start = std::bit_cast<float>(s.rs(D3DRS_FOGSTART));
  const float end = std::bit_cast<float>(s.rs(D3DRS_FOGEND));
  const float density = std::bit_cast<float>(s.rs(D3DRS_FOGDENSITY));
  float f;
  switch (s.rs(D3DRS_FOGTABLEMODE)) {
    case D3DFOG_LINEAR:
      // Equal start and end: everything beyond the plane is fogged, nothing before it.
      f = end == start ? (depth < end ? 1.0f : 0.0f) : (end - depth) / (end - start);
      break;
    case D3DFOG_EXP: f = std::exp(-depth * density); break;
    case D3DFOG_EXP2: f = std::exp(-(depth * density) * (depth * density)); break;
    default: return 1.0f;
  }
  return Clamp01(f);
}

// The same comparison serves the alpha test. ALWAYS and any unknown function pass.
bool CompareDepth(DWORD func, float incoming, float stored) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return incoming < stored;
    case D3DCMP_EQUAL: return incoming == stored;
    case D3DCMP_LESSEQUAL: return incoming <= stored;
    case D3DCMP_GREATER: return incoming > stored;
    case D3DCMP_NOTEQUAL: return incoming != stored;
    case D3DCMP_GREATEREQUAL: return incoming >= stored;
    default: return true;
  }
}

// Alpha is rounded to a 0..255 step and compared with ALPHAREF's low byte. Alpha 0.5 becomes 128,
// which passes GREATEREQUAL against 0x80.
bool AlphaTestPasses(const PipelineState& s, float alpha) {
  if (!s.rs(D3DRS_ALPHATESTENABLE)) return true;
  const float a = std::floor(alpha * 255.0f + 0.5f);
  return CompareDepth(s.rs(D3DRS_ALPHAFUNC), a, static_cast<float>(s.rs(D3DRS_ALPHAREF) & 0xFF));
}

namespace {
// A blend factor; the render target has no alpha channel of its own, so its alpha is 1.
Rgba Factor(DWORD f, const Rgba& src, const Rgba& dst) {
  // Because the destination alpha is 1, DESTALPHA acts as ONE and INVDESTALPHA as ZERO.
  // SRCALPHASAT's min(src.a, 0) gives a colour factor of 0.
  switch (f) {
    case D3DBLEND_ZERO: return {0, 0, 0, 0};
    case D3DBLEND_ONE: return {1, 1, 1, 1};
    case D3DBLEND_SRCCOLOR: return src;
    case D3DBLEND_INVSRCCOLOR: return {1 - src.r, 1 - src.g, 1 - src.b, 1 - src.a};
    case D3DBLEND_SRCALPHA: return {src.a, src.a, src.a, src.a};
    case D3DBLEND_INVSRCALPHA: return {1 - src.a, 1 - src.a, 1 - src.a, 1 - src.a};
    case D3DBLEND_DESTALPHA: return {1, 1, 1, 1};
    case D3DBLEND_INVDESTALPHA: return {0, 0, 0, 0};
    case D3DBLEND_DESTCOLOR: return dst;
    case D3DBLEND_INVDESTCOLOR: return {1 - dst.r, 1 - dst.g, 1 - dst.b, 1 - dst.a};
    case D3DBLEND_SRCALPHASAT: {
      const float m = std::min(src.a, 1.0f - dst.a);
      return {m, m, m, 1};
    }
    // Unknown factors act as ONE.
    default: return {1, 1, 1, 1};
  }
}
}  // namespace

// With blending off, the source is returned as it came. Forcing the alpha byte to 0xFF gives the
// destination an alpha of 1.
Rgba BlendPixel(const PipelineState& s, const Rgba& src, std::uint32_t dstBits) {
  if (!s.rs(D3DRS_ALPHABLENDENABLE)) return src;
  const Rgba dst = UnpackColor(dstBits | 0xFF000000u);
  DWORD sf = s.rs(D3DRS_SRCBLEND), df = s.rs(D3DRS_DESTBLEND);
  // The two BOTH modes set both factors and override DESTBLEND.
  if (sf == D3DBLEND_BOTHSRCALPHA) sf = D3DBLEND_SRCALPHA, df = D3DBLEND_INVSRCALPHA;
  if (sf == D3DBLEND_BOTHINVSRCALPHA) sf = D3DBLEND_INVSRCALPHA, df = D3DBLEND_SRCALPHA;
  const Rgba fs = Factor(sf, src, dst), fd = Factor(df, src, dst);
  // For example, SRCALPHA / INVSRCALPHA with src.r = 1, alpha 0.25, and dst.r = 0.2 sum to 0.25 +
  // 0.15 = 0.4 under ADD.
  const Rgba a{src.r * fs.r, src.g * fs.g, src.b * fs.b, src.a * fs.a};
  const Rgba b{dst.r * fd.r, dst.g * fd.g, dst.b * fd.b, dst.a * fd.a};
  Rgba out;
  switch (s.rs(D3DRS_BLENDOP)) {
    case D3DBLENDOP_SUBTRACT: out = {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; break;
    case D3DBLENDOP_REVSUBTRACT: out = {b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a}; break;
    // MIN and MAX compare the colours themselves; the factors take no part.
    case D3DBLENDOP_MIN: out = {std::min(src.r, dst.r), std::min(src.g, dst.g), std::min(src.b, dst.b), std::min(src.a, dst.a)}; break;
    case D3DBLENDOP_MAX: out = {std::max(src.r, dst.r), std::max(src.g, dst.g), std::max(src.b, dst.b), std::max(src.a, dst.a)}; break;
    default: out = {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; break;
  }
  // The clamp matters for ADD and SUBTRACT, which can leave [0, 1].
  return Clamp(out);
}

// Depth testing needs both ZENABLE and an allocated depth buffer. The depth steps are taken from
// the format even when there is no depth buffer, in which case they are the default 2^24-1.
PixelSetup MakePixelSetup(const PipelineState& s, const Framebuffer& fb) {
  PixelSetup p;
  p.depthOn = s.rs(D3DRS_ZENABLE) != D3DZB_FALSE && !fb.depth.empty();
  p.depthWrite = p.depthOn && s.rs(D3DRS_ZWRITEENABLE) != FALSE;  // no test, no write
  p.fogOn = s.rs(D3DRS_FOGENABLE) != FALSE;
  p.wFog = ProjectionUsesWFog(s.projection);
  p.specularOn = s.rs(D3DRS_SPECULARENABLE) != FALSE;
  p.depthSteps = DepthSteps(fb.depthFormat);
  p.bits = TargetChannelBits(fb.colorFormat);
  p.writeMask = s.rs(D3DRS_COLORWRITEENABLE);
  p.fogColor = UnpackColor(s.rs(D3DRS_FOGCOLOR));
  return p;
}

// Each attribute plane is evaluated at the pixel's offset from (x0, y0). Colours and coordinates
// are multiplied by w = 1 / rhw for perspective-correct values, while z is used as evaluated.
void ShadePixel(const PipelineState& s, const PixelSetup& p, const ScreenTriangle& t, int i,
                int j, Framebuffer& fb) {
  const float dx = static_cast<float>(i) - t.x0, dy = static_cast<float>(j) - t.y0;
  const float rhw = EvalPlane(t.rhw, dx, dy);
  const float w = 1.0f / rhw;
  const float zndc = EvalPlane(t.z, dx, dy);
  const Rgba diffuse{EvalPlane(t.diffuse[0], dx, dy) * w, EvalPlane(t.diffuse[1], dx, dy) * w,
                     EvalPlane(t.diffuse[2], dx, dy) * w, EvalPlane(t.diffuse[3], dx, dy) * w};
  const Rgba specular{EvalPlane(t.specular[0], dx, dy) * w, EvalPlane(t.specular[1], dx, dy) * w,
                      EvalPlane(t.specular[2], dx, dy) * w, EvalPlane(t.specular[3], dx, dy) * w};
  const float u = EvalPlane(t.tex[0], dx, dy) * w, v = EvalPlane(t.tex[1], dx, dy) * w;

  const Rgba texel = SampleTexture(s.texture, s, u, v);
  Rgba color = CombineStage0(s, diffuse, specular, texel);
  // Specular is added to colour only, after stage 0. Each channel is capped at 1, and alpha is
  // untouched.
  if (p.specularOn) {
    color.r = std::min(1.0f, color.r + specular.r);
    color.g = std::min(1.0f, color.g + specular.g);
    color.b = std::min(1.0f, color.b + specular.b);
  }
  if (p.fogOn) {
    // The factor mixes the colour toward the fog colour. With f = 0.25, a channel of 1 and a fog
    // channel of 0 becomes 0.25. Fog leaves alpha unchanged.
    const float f = TableFogFactor(s, p.wFog, zndc, w);
    color.r = f * color.r + (1.0f - f) * p.fogColor.r;
    color.g = f * color.g + (1.0f - f) * p.fogColor.g;
    color.b = f * color.b + (1.0f - f) * p.fogColor.b;
  }
  // The alpha test runs before the depth test, so a rejected pixel writes neither colour nor
  // depth.
  if (!AlphaTestPasses(s, color.a)) return;

  const std::size_t at = static_cast<std::size_t>(j) * fb.width + i;
  // Depth is quantised to the format's integer steps before the test. This same value is what the
  // depth write stores.
  const float depth = QuantizeDepth(ViewportDepth(s.viewport, zndc), p.depthSteps);
  if (p.depthOn && !CompareDepth(s.rs(D3DRS_ZFUNC), depth, fb.depth[at])) return;

  // Blending reads the stored colour, which was quantised to the target format when it was
  // written.
  const Rgba out = BlendPixel(s, color, fb.color[at]);
  std::uint32_t packed = QuantizeColor(out.r, out.g, out.b, p.bits);
  // Mask bits 1, 2 and 4 enable red, green and blue. Disabled channels are copied back from the
  // old pixel: a mask of 0x5 keeps the old green byte.
  if ((p.writeMask & 7u) != 7u) {
    std::uint32_t keep = 0;
    if (!(p.writeMask & 1u)) keep |= 0xFF0000u;
    if (!(p.writeMask & 2u)) keep |= 0x00FF00u;
    if (!(p.writeMask & 4u)) keep |= 0x0000FFu;
    packed = (packed & ~keep) | (fb.color[at] & keep);
  }
  fb.color[at] = packed;
  // Depth is written only for pixels that passed every test, even when the write mask keeps all
  // colour channels.
  if (p.depthWrite) fb.depth[at] = depth;
}
