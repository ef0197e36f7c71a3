// The fast rasterizer against the reference: random triangle soups under random states,
// every pixel compared. Tolerance: each colour channel within 1/255 and depth identical
// (the fast path computes the same float operations, so in practice they are equal).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/fast_rasterizer.h"
#include "platform/raster/pixel_formats.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/span_kernel.h"
#include "platform/raster/triangle_setup.h"

namespace {

// One randomly drawn draw call: the pipeline state, a texture the state may point to, a triangle
// list, and the colour format of the target.
struct Scene {
  PipelineState state;
  RasterTexture texture;
  std::vector<D3DMeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  D3DFORMAT format;
};

D3DMATRIX Perspective(float zn, float zf) {
  D3DMATRIX p{};
  p._11 = 0.75f, p._22 = 1.0f, p._33 = zf / (zf - zn), p._34 = 1.0f, p._43 = -zn * zf / (zf - zn);
  return p;
}

// The scene depends on the seed alone, so a failing seed can be reproduced. Every random choice is
// drawn from the one generator in a fixed order, so adding or reordering a draw changes every
// scene after it.
Scene RandomScene(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto pick = [&](std::initializer_list<DWORD> options) {
    // Picks one option uniformly; an entry listed twice, such as LESSEQUAL below, is picked twice
    // as often.
    return *(options.begin() + std::uniform_int_distribution<int>(0, static_cast<int>(options.size()) - 1)(rng));
  };
  Scene s;
  s.format = static_cast<D3DFORMAT>(pick({D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}));
  s.state = DefaultPipelineState(true, 640, 480);
  PipelineState& st = s.state;
  // Half the scenes draw into a letterboxed viewport 360 rows high, starting at row 60.
  if (rng() % 2) st.viewport = D3DVIEWPORT8{0, 60, 640, 360, 0.0f, 1.0f};
  st.projection = Perspective(uniform(0.05f, 1.0f), uniform(50.0f, 500.0f));
  // This replaces the perspective matrix drawn above. The draws for zn and zf were still taken, so
  // the later random sequence does not depend on this branch.
  if (rng() % 5 == 0) st.projection = IdentityMatrix();  // affine: z fog, no perspective
  // A uniform scale on the three axes, then a push along z.
  st.world._11 = st.world._22 = st.world._33 = uniform(0.2f, 3.0f);
  st.world._43 = uniform(0.0f, 20.0f);

  auto& rs = st.renderStates;
  rs[D3DRS_CULLMODE] = pick({D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW});
  rs[D3DRS_LIGHTING] = rng() % 3 != 0;
  rs[D3DRS_ZENABLE] = rng() % 4 != 0;
  rs[D3DRS_ZWRITEENABLE] = rng() % 4 != 0;
  rs[D3DRS_ZFUNC] = pick({D3DCMP_LESSEQUAL, D3DCMP_LESSEQUAL, D3DCMP_LESS, D3DCMP_GREATER, D3DCMP_ALWAYS});
  rs[D3DRS_ALPHABLENDENABLE] = rng() % 2;
  rs[D3DRS_SRCBLEND] = rng() % 4 ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
  rs[D3DRS_DESTBLEND] = rng() % 4 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
  rs[D3DRS_FOGENABLE] = rng() % 2;
  rs[D3DRS_FOGTABLEMODE] = pick({D3DFOG_LINEAR, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_NONE});
  rs[D3DRS_FOGSTART] = D3DFloatBits(uniform(0.0f, 10.0f));
  rs[D3DRS_FOGEND] = D3DFloatBits(uniform(10.0f, 40.0f));
  rs[D3DRS_FOGCOLOR] = static_cast<DWORD>(rng());
  rs[D3DRS_TEXTUREFACTOR] = static_cast<DWORD>(rng());
  rs[D3DRS_SPECULARENABLE] = rng() % 8 == 0;
  // Masking each byte to 0x3F keeps every ambient channel at or below 63/255, about a quarter of
  // full intensity.
  rs[D3DRS_AMBIENT] = static_cast<DWORD>(rng()) & 0x3F3F3F;

  auto& ts = st.stage0;
  ts[D3DTSS_COLOROP] = pick({D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_BLENDFACTORALPHA, D3DTOP_SELECTARG1,
                             D3DTOP_ADD, D3DTOP_MODULATE2X});
  ts[D3DTSS_COLORARG2] = pick({D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_TFACTOR | D3DTA_COMPLEMENT, D3DTA_TFACTOR});
  ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = pick({D3DTEXF_LINEAR, D3DTEXF_POINT});
  ts[D3DTSS_ADDRESSU] = rng() % 6 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  // In a third of the scenes, texture coordinates come from the camera-space normals instead of
  // the vertex's own.
  if (rng() % 3 == 0) {
    ts[D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACENORMAL;
  }
  // In half the scenes, the 2D coordinates are shifted by a random offset through the translation
  // row of the texture matrix.
  if (rng() % 2) {
    ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2;
    st.texture0._31 = uniform(-2.0f, 2.0f);
    st.texture0._32 = uniform(-2.0f, 2.0f);
  }

  D3DMATERIAL8& m = st.material;
  m.Diffuse = {uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1)};
  m.Ambient = {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1};
  m.Emissive = {uniform(0, 0.3f), uniform(0, 0.3f), uniform(0, 0.3f), 0};
  m.Specular = {1, 1, 1, 1};
  m.Power = 8;
  for (int i = 0; i < 3; ++i) {
    D3DLIGHT8& l = st.lights[i];
    l = D3DLIGHT8{};
    l.Type = static_cast<D3DLIGHTTYPE>(pick({D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL}));
    // Red reaches up to 25, so lit colours often go far past full intensity.
    l.Diffuse = {uniform(0, 25), uniform(0, 5), uniform(0, 2), 1};
    l.Ambient = {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1};
    l.Specular = {1, 1, 1, 1};
    l.Position = {uniform(-10, 10), uniform(-10, 10), uniform(-5, 20)};
    l.Direction = {uniform(-1, 1), uniform(-1, 1), uniform(0, 1)};
    l.Range = uniform(5, 100);
    l.Attenuation0 = uniform(0, 1), l.Attenuation2 = uniform(0, 0.1f);
    // Phi is at least Theta, so the outer cone is never narrower than the inner one.
    l.Theta = uniform(0.1f, 1.0f), l.Phi = l.Theta + uniform(0.0f, 1.0f), l.Falloff = 1;
    st.lightEnabled[i] = rng() % 2;
  }

  // Width and height are each a power of two from 1 to 16, drawn separately.
  s.texture.width = 1 << (rng() % 5);
  s.texture.height = 1 << (rng() % 5);
  for (int i = 0; i < s.texture.width * s.texture.height; ++i) s.texture.texels.push_back(static_cast<std::uint32_t>(rng()));
  // Five scenes in six are textured; the rest draw with no texture bound.
  if (rng() % 6) st.texture = &s.texture;

  // The scene gets 1 to 60 triangles, each with its own three vertices, indexed in order.
  const int triangles = 1 + static_cast<int>(rng() % 60);
  for (int i = 0; i < 3 * triangles; ++i) {
    const float nx = uniform(-1, 1), ny = uniform(-1, 1), nz = uniform(-1, 1);
    s.vertices.push_back({uniform(-12, 12), uniform(-9, 9), uniform(-20, 30), nx, ny, nz,
                          uniform(-3, 3), uniform(-3, 3)});
    s.indices.push_back(static_cast<std::uint32_t>(i));
  }
  return s;
}

// Renders a scene into a fresh 640x480 target with a 24-bit depth buffer. Both buffers are
// prefilled with a pattern, and the triangles are drawn in two calls.
Framebuffer Render(Rasterizer& r, const Scene& s) {
  Framebuffer fb = MakeFramebuffer(640, 480, s.format, D3DFMT_D24X8);
  // Start from a pattern so that blending and depth tests have something to work on.
  for (std::size_t i = 0; i < fb.color.size(); ++i) {
    // A multiplicative hash of the pixel index gives each pixel a start colour. Masking to 0x7F
    // per byte keeps every channel at or below half intensity.
    const std::uint32_t c = static_cast<std::uint32_t>(i * 2654435761u) & 0x7F7F7F;
    fb.color[i] = QuantizeColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                                TargetChannelBits(s.format));
    // Depth ramps from 0 to 0.999 across each run of 1000 pixels, so the depth test passes in some
    // places and fails in others.
    fb.depth[i] = QuantizeDepth((i % 1000) / 1000.0f, DepthSteps(D3DFMT_D24X8));
  }
  // Draw in a few calls, so that state carried in the buffers matters.
  const std::uint32_t third = static_cast<std::uint32_t>(s.indices.size() / 9);
  // Here third is a third of the triangle count, since indices/9 = (indices/3)/3. With 60
  // triangles (180 indices), third = 20: the first call draws 20 triangles, and the second starts
  // at index 60 and draws the remaining 40. With fewer than 3 triangles, third is 0 and the first
  // call draws none.
  r.DrawTriangles(s.state, s.vertices.data(), static_cast<std::uint32_t>(s.vertices.size()), s.indices.data(), third, fb);
  r.DrawTriangles(s.state, s.vertices.data(), static_cast<std::uint32_t>(s.vertices.size()), s.indices.data() + 3 * third,
                  static_cast<std::uint32_t>(s.indices.size() / 3) - third, fb);
  return fb;
}

// Pixels of `got` against `expected`: colour channels within 1/255, depth identical.
void ExpectAgreement(const Framebuffer& expected, const Framebuffer& got, const std::string& what) {
  // The largest per-channel difference is tracked with its pixel, so the failure message shows the
  // worst pixel rather than the first.
  int worst = 0;
  std::size_t worstAt = 0, depthDiffer = 0;
  for (std::size_t i = 0; i < expected.color.size(); ++i) {
    // The bytes at shifts 0, 8 and 16 of the packed colour are compared; the top byte is not.
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = std::abs(static_cast<int>((expected.color[i] >> shift) & 0xFF) -
                             static_cast<int>((got.color[i] >> shift) & 0xFF));
      if (d > worst) worst = d, worstAt = i;
    }
    depthDiffer += expected.depth[i] != got.depth[i];
  }
  // The position is printed as x,y using the 640-pixel width of the target that Render makes.
  EXPECT_LE(worst, 1) << what << ", pixel " << worstAt % 640 << "," << worstAt / 640 << std::hex << ": "
                      << expected.color[worstAt] << " vs " << got.color[worstAt];
  EXPECT_EQ(depthDiffer, 0u) << what;
}

TEST(Agreement, FastMatchesReferenceOnRandomSoups) {
  std::unique_ptr<Rasterizer> reference = MakeReferenceRasterizer();
  struct Variant {
    const char* name;
    std::unique_ptr<Rasterizer> r;
  };
  // The same scenes go through one and two threads, and through the narrowest and widest shaders
  // of the build.
  Variant variants[] = {{"1 thread, narrowest shaders", MakeFastRasterizer(1, false)},
                        {"2 threads, narrowest shaders", MakeFastRasterizer(2, false)},
                        {"2 threads, widest shaders", MakeFastRasterizer(2, true)}};
  long drawn = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const Scene scene = RandomScene(seed);
    const Framebuffer expected = Render(*reference, scene);
    for (Variant& v : variants) {
      ExpectAgreement(expected, Render(*v.r, scene), "seed " + std::to_string(seed) + ", " + v.name);
      // HasFailure covers every expectation so far, so the loop stops after the first scene where
      // any variant disagrees.
      if (HasFailure()) return;  // the first disagreeing scene says enough
    }
    // Counts nonzero pixels in every reference image across all seeds.
    for (std::uint32_t c : expected.color) drawn += c != 0;
  }
  EXPECT_GT(drawn, 0);
}

// Draws large enough to be shaded and set up on both threads (each thread a run of the
// vertices and of the triangles): the order of the triangles must survive the split.
TEST(Agreement, LargeDrawsSplitBetweenThreadsMatchReference) {
  std::unique_ptr<Rasterizer> reference = MakeReferenceRasterizer();
  // Both fast variants use two threads, so each draw is split between them.
  std::unique_ptr<Rasterizer> fast[] = {MakeFastRasterizer(2, false), MakeFastRasterizer(2, true)};
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    Scene scene = RandomScene(seed);
    // 3000 small triangles, crowded so that later ones cover earlier ones.
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    scene.vertices.clear();
    scene.indices.clear();
    for (std::uint32_t i = 0; i < 3 * 3000; i += 3) {
      // Centres fall in a 12 by 10 by 10 box and the corners lie within 1 of them, so the 3000
      // triangles overlap heavily and draw order decides many pixels.
      const float x = uniform(-6, 6), y = uniform(-5, 5), z = uniform(2, 12);
      for (int corner = 0; corner < 3; ++corner)
        scene.vertices.push_back({x + uniform(-1, 1), y + uniform(-1, 1), z + uniform(-1, 1), uniform(-1, 1),
                                  uniform(-1, 1), -1, uniform(-3, 3), uniform(-3, 3)});
      scene.indices.insert(scene.indices.end(), {i, i + 1, i + 2});
    }
    const Framebuffer expected = Render(*reference, scene);
    // Only the state, texture and format come from RandomScene; the geometry is the crowded soup
    // built above.
    for (auto& r : fast) ExpectAgreement(expected, Render(*r, scene), "seed " + std::to_string(seed));
  }
}

// The fast rasterizer picks a span shader per combination of texture filter, second
// argument, fog, depth use and blending: each combination, with each colour operation in
// turn, against the reference, with the narrowest and the widest shaders of the build.
TEST(Agreement, EverySpanShaderMatchesReference) {
  std::unique_ptr<Rasterizer> reference = MakeReferenceRasterizer();
  // Both variants are single-threaded, so a disagreement here points at the shader choice rather
  // than the thread split.
  std::unique_ptr<Rasterizer> narrowest = MakeFastRasterizer(1, false), widest = MakeFastRasterizer(1, true);
  const DWORD ops[] = {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_ADD, D3DTOP_BLENDFACTORALPHA};
  const DWORD depthFuncs[] = {D3DCMP_LESSEQUAL, D3DCMP_LESS, D3DCMP_GREATER, D3DCMP_ALWAYS, D3DCMP_EQUAL, D3DCMP_NEVER};
  // The loops give 3 * 2 * 2 * 3 * 2 = 72 combinations. The counter n also seeds the scene and,
  // through its remainders, cycles the depth function, the colour operation, the write mask, the
  // complement flag and the odd texture size.
  int combination = 0;
  // texture 0 means untextured, 1 means point filtering, and 2 means linear filtering.
  for (int texture = 0; texture < 3; ++texture)
    for (bool factor : {false, true})
      for (bool fog : {false, true})
        for (int depth = 0; depth < 3; ++depth)
          for (bool blend : {false, true}) {
            const int n = combination++;
            Scene scene = RandomScene(1000 + static_cast<std::uint32_t>(n));
            PipelineState& st = scene.state;
            auto& rs = st.renderStates;
            auto& ts = st.stage0;
            // Specular and alpha test are held off for every combination, leaving only the looped
            // settings and the remainder choices to vary.
            rs[D3DRS_SPECULARENABLE] = FALSE;
            rs[D3DRS_ALPHATESTENABLE] = FALSE;
            rs[D3DRS_ZENABLE] = depth != 0;
            rs[D3DRS_ZWRITEENABLE] = depth == 2;
            // Cycling n % 6 through the depth functions includes EQUAL and NEVER, which
            // RandomScene never picks.
            rs[D3DRS_ZFUNC] = depthFuncs[n % 6];
            rs[D3DRS_ALPHABLENDENABLE] = blend;
            rs[D3DRS_SRCBLEND] = rs[D3DRS_DESTBLEND] = D3DBLEND_ONE;
            rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
            rs[D3DRS_FOGENABLE] = fog;
            rs[D3DRS_FOGTABLEMODE] = D3DFOG_LINEAR;
            // Every seventh combination, starting with n = 3, writes only red and blue (5 = 1 |
            // 4); the rest write all four channels.
            rs[D3DRS_COLORWRITEENABLE] = n % 7 == 3 ? 5u : 15u;
            ts[D3DTSS_COLOROP] = ops[n % 5];
            ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            // When n % 3 == 1, COMPLEMENT inverts the second argument, whichever source it names.
            ts[D3DTSS_COLORARG2] = (factor ? D3DTA_TFACTOR : (n % 2 ? D3DTA_DIFFUSE : D3DTA_CURRENT)) |
                                   (n % 3 == 1 ? D3DTA_COMPLEMENT : 0u);
            ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
            ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = texture == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
            if (n % 4 == 1) {  // sizes other than powers of two wrap by division
              scene.texture.width = 5, scene.texture.height = 3;
              scene.texture.texels.clear();
              // The texel values mix in n, so each odd-sized case samples different colours.
              for (std::uint32_t i = 0; i < 15; ++i) scene.texture.texels.push_back(i * 0x11D3A7u ^ 0xFF8040u * n);
            }
            st.texture = texture == 0 ? nullptr : &scene.texture;
            const Framebuffer expected = Render(*reference, scene);
            const std::string what = "combination " + std::to_string(n);
            ExpectAgreement(expected, Render(*narrowest, scene), what + " narrowest");
            ExpectAgreement(expected, Render(*widest, scene), what + " widest");
          }
}

// Added layers often hold large black areas, which the shaders pass over without shading.
// A texture of black blocks (transparent and opaque black) beside coloured ones under
// ONE/ONE blending: every target format, filter, depth use and colour operation
// (those that keep black black, and ADD, which must not be skipped) gives exactly the
// reference's pixels.
TEST(Agreement, BlackTexelsAddedOntoTheTargetMatchReferenceExactly) {
  std::unique_ptr<Rasterizer> reference = MakeReferenceRasterizer();
  std::unique_ptr<Rasterizer> narrowest = MakeFastRasterizer(1, false), widest = MakeFastRasterizer(1, true);
  int n = 0;
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5})
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
      for (int depth = 0; depth < 3; ++depth)
        for (DWORD op : {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_ADD}) {
          // Seeds from 3000 keep these scenes apart from the ones above. Each case still takes its
          // random geometry, lights and transforms from its seed.
          Scene scene = RandomScene(3000 + static_cast<std::uint32_t>(n++));
          scene.format = format;
          PipelineState& st = scene.state;
          auto& rs = st.renderStates;
          auto& ts = st.stage0;
          rs[D3DRS_SPECULARENABLE] = rs[D3DRS_ALPHATESTENABLE] = rs[D3DRS_FOGENABLE] = FALSE;
          rs[D3DRS_ZENABLE] = depth != 0;
          rs[D3DRS_ZWRITEENABLE] = depth == 2;
          rs[D3DRS_ALPHABLENDENABLE] = TRUE;
          rs[D3DRS_SRCBLEND] = rs[D3DRS_DESTBLEND] = D3DBLEND_ONE;
          rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
          ts[D3DTSS_COLOROP] = op;
          ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
          ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
          ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = filter;
          // The 32x32 texture is made of 8x8 blocks, numbered 0 to 15 left to right and top to
          // bottom.
          scene.texture.width = 32, scene.texture.height = 32;
          scene.texture.texels.assign(32 * 32, 0u);
          for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
              // Blocks with block % 3 == 1 (1, 4, 7, 10, 13) get a colour with zero alpha. Blocks
              // with block % 5 == 2 (2, 7, 12) become opaque black. Block 7 matches both and ends
              // opaque black, because the second write wins. Every other block stays 0, which is
              // transparent black.
              const int block = (x / 8) + 4 * (y / 8);
              // Adding x*y varies the colour inside a block. The sum is at most 961, so it stays
              // below the alpha byte, which remains 0.
              if (block % 3 == 1) scene.texture.texels[y * 32 + x] = 0x00406080u + static_cast<std::uint32_t>(x * y);
              if (block % 5 == 2) scene.texture.texels[y * 32 + x] = 0xFF000000u;
            }
          st.texture = &scene.texture;
          const Framebuffer expected = Render(*reference, scene);
          for (Rasterizer* fast : {narrowest.get(), widest.get()}) {
            const Framebuffer got = Render(*fast, scene);
            // This demands exact equality, unlike the one-step tolerance of ExpectAgreement.
            ASSERT_EQ(expected.color, got.color) << "case " << n;
            ASSERT_EQ(expected.depth, got.depth) << "case " << n;
          }
        }
}

TEST(Agreement, RowSpansCoverExactlyThePixelsTheEdgeTestsCover) {
  // Random edges (any signs, horizontal and vertical ones among them) over runs of rows:
  // the spans are stepped from row to row, so every row after the first is checked too.
  std::mt19937 rng(7);
  // 2000 random triangles, each with a random run of up to 16 rows.
  for (int n = 0; n < 2000; ++n) {
    ScreenTriangle t{};
    for (auto& e : t.edges) {
      // One coefficient in seven is zero, which produces horizontal and vertical edges.
      e.a = rng() % 7 == 0 ? 0 : static_cast<std::int64_t>(rng() % 200001) - 100000;
      e.b = rng() % 7 == 0 ? 0 : static_cast<std::int64_t>(rng() % 200001) - 100000;
      e.c = static_cast<std::int64_t>(rng() % 20000001) - 10000000;
    }
    // Columns run from a start in 0..99 for up to 100 more. Rows run from yBegin to yEnd
    // inclusive, at most 16 of them, which matches the size of rows.
    t.minX = static_cast<int>(rng() % 100), t.maxX = t.minX + static_cast<int>(rng() % 100);
    const int yBegin = static_cast<int>(rng() % 200) - 100, yEnd = yBegin + static_cast<int>(rng() % 16);
    SpanRow rows[16];
    const int count = RowSpans(t, yBegin, yEnd, rows);
    int next = 0;
    for (int y = yBegin; y <= yEnd; ++y) {
      // next advances only past a listed row. So RowSpans must list rows in increasing y, without
      // duplicates and only within the range; otherwise the checks below or the final count check
      // fail.
      const bool listed = next < count && rows[next].y == y;
      for (int x = t.minX; x <= t.maxX; ++x) {
        const bool inside = EdgeInside(t.edges[0], x, y) && EdgeInside(t.edges[1], x, y) && EdgeInside(t.edges[2], x, y);
        // A pixel in the bounding columns must pass all three edge tests exactly when it lies
        // inside that row's span.
        ASSERT_EQ(inside, listed && x >= rows[next].xBegin && x <= rows[next].xEnd) << "case " << n << " x " << x << " y " << y;
      }
      if (listed) {
        // A listed row must hold at least one pixel, so rows with no covered pixel must be left
        // out rather than given an empty span.
        ASSERT_LE(rows[next].xBegin, rows[next].xEnd) << "case " << n;
      }
      next += listed;
    }
    // Every span RowSpans returned must have been matched to a row of the range.
    ASSERT_EQ(next, count) << "case " << n;
  }
}

}  // namespace
