// Speed of both rasterizers through the device: pixel rates of the show's common pixel
// paths, triangle rates, and a heavy synthetic frame (a fogged textured lit layer, four
// additive full-screen layers and the white overlay in the 640x360 band).
// Arguments of each benchmark: rasterizer (0 reference, 1 fast) and thread count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace {

// Owns one device made with the benchmark's rasterizer and thread count, plus two textures and a
// quad. The constructor's state (viewport, projection, light, material, filters, no culling) stays
// in force for every draw. The methods below add the per-path render states that each benchmark
// combines.
struct Bench {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* d = nullptr;
  IDirect3DTexture8* tex = nullptr;
  IDirect3DTexture8* white = nullptr;
  std::vector<D3DMeshVertex> quad;
  std::vector<std::uint32_t> quadIdx{0, 2, 1, 0, 3, 2};

  Bench(const benchmark::State& state) {
    // The rasterizer and thread count are set only around this CreateDevice and put back to their
    // defaults right after, so the benchmark's choice does not carry over to devices made
    // elsewhere.
    D3DForceRasterizer(state.range(0) == 0 ? D3DRasterizerChoice::Reference : D3DRasterizerChoice::Fast);
    D3DSetRasterThreads(static_cast<int>(state.range(1)));
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640, p.BackBufferHeight = 480;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &d);
    D3DForceRasterizer(D3DRasterizerChoice::ByDeviceType);
    D3DSetRasterThreads(0);
    // The viewport is 640 wide and 360 high, starting at row 60, leaving 60 rows above and below
    // in the 480-row back buffer.
    const D3DVIEWPORT8 band{0, 60, 640, 360, 0, 1};
    d->SetViewport(&band);
    tex = Texture(256, 256, [](int x, int y) { return 0xFF000000u | ((x * 0x010203u) ^ (y * 0x030201u)); });
    white = Texture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // A quad filling the band at eye depth 5 under a perspective projection.
    D3DMATRIX proj{};
    // With D3D's row vectors this gives clip x = 0.75x, y = y, z = z - 0.1 and w = z. At depth 5
    // the quad's x of ±7 lands at ±1.05 and its y of ±5 at ±1, so it fills the band vertically and
    // slightly overfills it sideways. Its depth is 4.9 / 5 = 0.98, inside the cleared 1.0.
    proj._11 = 0.75f, proj._22 = 1.0f, proj._33 = 1.0f, proj._34 = 1.0f, proj._43 = -0.1f;
    d->SetTransform(D3DTS_PROJECTION, &proj);
    quad = {{-7, -5, 5, 0, 0, -1, 0, 3}, {7, -5, 5, 0, 0, -1, 4, 3}, {7, 5, 5, 0, 0, -1, 4, 0}, {-7, 5, 5, 0, 0, -1, 0, 0}};
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {0.3f, 0.3f, 0.3f, 1};
    d->SetMaterial(&m);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_POINT;
    // The point light sits 3 units in front of the quad's centre with 1/d² falloff. That gives 21
    // / 9 ≈ 2.3 at the centre and 21 / 83 ≈ 0.25 at the corner (7, 5, 5), so the lit colour varies
    // across the quad.
    l.Diffuse = {21, 21, 21, 1};
    l.Position = {0, 0, 2};
    l.Range = 100;
    l.Attenuation2 = 1;
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  ~Bench() {
    tex->Release();
    white->Release();
    d->Release();
    d3d->Release();
  }

  // Fills a one-level managed texture from texel(x, y), addressing each row through the locked
  // Pitch, which may exceed w * 4 bytes.
  template <typename F>
  IDirect3DTexture8* Texture(int w, int h, F texel) {
    IDirect3DTexture8* t = nullptr;
    d->CreateTexture(w, h, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t);
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<char*>(r.pBits) + y * r.Pitch)[x] = texel(x, y);
    t->UnlockRect(0);
    return t;
  }

  void DrawQuad() { d->DrawMeshTriangles(quad.data(), 4, quadIdx.data(), 2, nullptr, 0); }

  void TexturedLit() {
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTexture(0, tex);
  }
  void Additive() {
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x30FFFFFF);
    // BLENDFACTORALPHA mixes arg1 (the texture, by default) with arg2 by the factor's alpha, 0x30
    // / 255 ≈ 0.19. Arg2, the complement of the white factor, is black, so each ONE/ONE layer adds
    // about 19% of the texel.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    d->SetTexture(0, tex);
  }
  // Every fog state is set on each call, so only on/off differs between paths. Start and end pass
  // through D3DFloatBits because render states take the float's bits as a DWORD.
  void Fog(bool on) {
    d->SetRenderState(D3DRS_FOGENABLE, on);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(2.0f));
    d->SetRenderState(D3DRS_FOGEND, D3DFloatBits(9.0f));
    d->SetRenderState(D3DRS_FOGCOLOR, 0xFF203040);
  }
};

// The quad is clipped to the band, so each draw covers exactly these 230400 pixels.
constexpr double kBandPixels = 640.0 * 360.0;

void PixelPath(benchmark::State& state, int path) {
  Bench b(state);
  if (path == 1) b.Additive();
  else b.TexturedLit();
  b.Fog(path == 2);
  for (auto _ : state) {
    // Only the depth-tested paths clear depth, which keeps each iteration's depth test the same as
    // the first; the additive path has depth testing off.
    if (path != 1) b.d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    b.DrawQuad();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(kBandPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_TexturedLit(benchmark::State& state) { PixelPath(state, 0); }
void BM_Additive(benchmark::State& state) { PixelPath(state, 1); }
void BM_FoggedTexturedLit(benchmark::State& state) { PixelPath(state, 2); }

void BM_SmallTriangles(benchmark::State& state) {
  // 20000 textured lit triangles of about 20 pixels each, spread over the band.
  Bench b(state);
  b.TexturedLit();
  std::vector<D3DMeshVertex> v;
  std::vector<std::uint32_t> idx;
  for (int i = 0; i < 20000; ++i) {
    // The triangles spread over 200 columns and 113 rows. Legs of 0.14 units come to 0.14 × 0.75 /
    // 5 × 320 ≈ 6.7 by 0.14 / 5 × 180 ≈ 5 pixels, about 17 pixels in area.
    const float x = -6.5f + 13.0f * ((i * 37) % 200) / 200.0f, y = -4.5f + 9.0f * ((i * 91) % 113) / 113.0f;
    const auto base = static_cast<std::uint32_t>(v.size());
    v.push_back({x, y, 5, 0, 0, -1, 0, 0});
    v.push_back({x, y + 0.14f, 5, 0, 0, -1, 0, 1});
    v.push_back({x + 0.14f, y, 5, 0, 0, -1, 1, 0});
    idx.insert(idx.end(), {base, base + 1, base + 2});
  }
  for (auto _ : state) {
    b.d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    b.d->DrawMeshTriangles(v.data(), static_cast<UINT>(v.size()), idx.data(), 20000, nullptr, 0);
  }
  state.counters["Mtriangles/s"] = benchmark::Counter(20000.0 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_HeavyFrame(benchmark::State& state) {
  // Clear, a fogged textured lit layer, four additive full-screen layers, the overlay.
  Bench b(state);
  for (auto _ : state) {
    // Colour is cleared as well as depth because the additive layers add onto whatever the target
    // holds.
    b.d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    b.TexturedLit();
    b.Fog(true);
    b.DrawQuad();
    // Fog stays on for the four additive layers and is turned off only for the overlay.
    b.Additive();
    for (int layer = 0; layer < 4; ++layer) b.DrawQuad();
    b.Fog(false);
    b.d->SetTexture(0, b.white);
    b.d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FFFFFF);
    b.DrawQuad();
    b.d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// {rasterizer, threads}: the reference, the fast one on one thread and on two.
#define RASTERIZERS ->Args({0, 1})->Args({1, 1})->Args({1, 2})->UseRealTime()->Unit(benchmark::kMillisecond)
// Each benchmark runs the reference on one thread and the fast rasterizer on one and two. Real
// time is measured because work on a second thread would not appear in the main thread's CPU time.
BENCHMARK(BM_TexturedLit) RASTERIZERS;
BENCHMARK(BM_Additive) RASTERIZERS;
BENCHMARK(BM_FoggedTexturedLit) RASTERIZERS;
BENCHMARK(BM_SmallTriangles) RASTERIZERS;
BENCHMARK(BM_HeavyFrame) RASTERIZERS;

}  // namespace
