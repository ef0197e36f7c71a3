// The device layer: adapter enumeration, device creation, default state, clears of the
// viewport, presentation, lights and textures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace {

// Owns the interface and the device and releases the device before the interface that created it.
struct Objects {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  IDirect3DDevice8* device = nullptr;
  ~Objects() {
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  // Always the default adapter with hardware vertex processing and no window; `device` stays null
  // when creation is refused.
  HRESULT Create(D3DPRESENT_PARAMETERS p, D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, type, nullptr,
                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  }
};

// Value-initialised, so Windowed is FALSE and every field not set here is zero: 640x480 with one
// back buffer and an automatic depth buffer of the given format.
D3DPRESENT_PARAMETERS FullScreen(D3DFORMAT back, D3DFORMAT depth = D3DFMT_D16) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 640, p.BackBufferHeight = 480;
  p.BackBufferFormat = back;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = depth;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

TEST(Adapter, OffersTheClassicModesInTheThreeFormats) {
  Objects o;
  // Any version other than D3D_SDK_VERSION yields no interface.
  ASSERT_EQ(Direct3DCreate8(220), nullptr);  // only the version the show was built with
  ASSERT_NE(o.d3d, nullptr);
  std::set<std::tuple<UINT, UINT, D3DFORMAT>> modes;
  const UINT count = o.d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(o.d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &m), D3D_OK);
    modes.insert({m.Width, m.Height, m.Format});
  }
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8})
    EXPECT_TRUE(modes.count({640, 480, f})) << f;
  D3DDISPLAYMODE m;
  // `count` is one past the last mode, so it is refused.
  EXPECT_EQ(o.d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, count, &m), D3DERR_INVALIDCALL);

  EXPECT_EQ(o.d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  EXPECT_EQ(o.d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE),
            D3DERR_NOTAVAILABLE);
  for (D3DFORMAT depth : {D3DFMT_D32, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8}) {
    EXPECT_EQ(o.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                       D3DRTYPE_SURFACE, depth), D3D_OK);
    EXPECT_EQ(o.d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, depth),
              D3D_OK);
  }
  EXPECT_EQ(o.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8), D3DERR_NOTAVAILABLE);
}

TEST(Adapter, WindowedBackBufferTakesTheDesktopFormat) {
  D3DSetDesktopMode(1280, 1024, D3DFMT_R5G6B5);
  Objects o;
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(o.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_R5G6B5);
  // An unknown back buffer format is accepted when windowed and takes the desktop format.
  D3DPRESENT_PARAMETERS p = FullScreen(D3DFMT_UNKNOWN);
  p.Windowed = TRUE;
  ASSERT_EQ(o.Create(p), D3D_OK);
  D3DSetDesktopMode(1920, 1080, D3DFMT_X8R8G8B8);
}

TEST(Adapter, CreateDeviceRefusesWhatItCannotHonour) {
  Objects o;
  EXPECT_EQ(o.Create(FullScreen(D3DFMT_UNKNOWN)), D3DERR_INVALIDCALL);  // full screen needs one
  EXPECT_EQ(o.device, nullptr);
  EXPECT_EQ(o.Create(FullScreen(D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN)), D3DERR_INVALIDCALL);
  // 9 is outside the device types, so creation is refused.
  EXPECT_EQ(o.Create(FullScreen(D3DFMT_X8R8G8B8), static_cast<D3DDEVTYPE>(9)), D3DERR_INVALIDCALL);
  // Null presentation parameters are refused.
  EXPECT_EQ(o.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, nullptr, &o.device), D3DERR_INVALIDCALL);
}

TEST(Device, StartsAtTheDocumentedDefaults) {
  Objects o;
  ASSERT_EQ(o.Create(FullScreen(D3DFMT_X8R8G8B8)), D3D_OK);
  struct Expect {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  for (const Expect e : {Expect{D3DRS_ZENABLE, D3DZB_TRUE}, Expect{D3DRS_CULLMODE, D3DCULL_CCW},
                         Expect{D3DRS_LIGHTING, TRUE}, Expect{D3DRS_SPECULARENABLE, FALSE},
                         Expect{D3DRS_FOGEND, 0x3F800000}, Expect{D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
                         Expect{D3DRS_SRCBLEND, D3DBLEND_ONE}, Expect{D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                         Expect{D3DRS_NORMALIZENORMALS, FALSE}}) {
    // Seeded so a call that reports success without writing the value is caught.
    DWORD v = 0xDEAD;
    ASSERT_EQ(o.device->GetRenderState(e.state, &v), D3D_OK);
    EXPECT_EQ(v, e.value) << "state " << e.state;
  }
  DWORD v;
  o.device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  o.device->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
  D3DVIEWPORT8 vp;
  o.device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 640u);
  EXPECT_EQ(vp.Height, 480u);
  D3DMATRIX world;
  o.device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._41, 0.0f);
}

TEST(Device, ClearTouchesOnlyTheViewportAndValidRectangles) {
  Objects o;
  ASSERT_EQ(o.Create(FullScreen(D3DFMT_X8R8G8B8)), D3D_OK);
  IDirect3DDevice8* d = o.device;
  // Covers rows 60 to 419 across the full width.
  const D3DVIEWPORT8 band{0, 60, 640, 360, 0, 1};
  ASSERT_EQ(d->SetViewport(&band), D3D_OK);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(D3DReadBackBuffer(d, px));
  // Row 59 and row 420 lie just outside the band and keep the back buffer's starting zero.
  EXPECT_EQ(px[59 * 640], 0u);
  EXPECT_EQ(px[60 * 640] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px[419 * 640 + 639] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px[420 * 640], 0u);

  // Rectangles are clipped to the viewport; an inverted one is skipped, the rest cleared.
  const D3DRECT rects[] = {{10, 0, 20, 100}, {50, 100, 40, 110}};
  // The first rectangle is clipped to rows 60..99 of columns 10..19; the second has right below
  // left and is skipped, so row 100 column 45 stays white.
  ASSERT_EQ(d->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_TRUE(D3DReadBackBuffer(d, px));
  EXPECT_EQ(px[59 * 640 + 15], 0u);
  EXPECT_EQ(px[60 * 640 + 15] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(px[100 * 640 + 45] & 0xFFFFFF, 0xFFFFFFu);
  // An empty list clears nothing.
  ASSERT_EQ(d->Clear(0, rects, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  // A count of zero ignores the non-null rectangle array, so the green stays.
  ASSERT_TRUE(D3DReadBackBuffer(d, px));
  EXPECT_EQ(px[60 * 640 + 15] & 0xFFFFFF, 0x00FF00u);

  // Reaches column 700, past the 640-wide buffer.
  const D3DVIEWPORT8 outside{600, 0, 100, 10, 0, 1};
  EXPECT_EQ(d->SetViewport(&outside), D3DERR_INVALIDCALL);

  // A stencil clear needs a depth format with stencil bits.
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // The D16 buffer of `o` has no stencil bits; a D24S8 buffer allows the stencil clear.
  Objects withStencil;
  ASSERT_EQ(withStencil.Create(FullScreen(D3DFMT_X8R8G8B8, D3DFMT_D24S8)), D3D_OK);
  EXPECT_EQ(withStencil.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
}

TEST(Device, PresentHandsTheBackBufferAndRectanglesToTheHandler) {
  struct Seen {
    int calls = 0;
    std::uint32_t firstPixel = 0;
    RECT src{};
    bool hadDst = false, fullScreen = false;
  } seen;
  D3DSetPresentHandler(
      [](HWND, const std::uint32_t* pixels, int width, int height, const RECT* src,
         const RECT* dst, bool fullScreen, void* user) {
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        // Records the first pixel only for a 640x480 buffer; 0xBAD marks any other size.
        s->firstPixel = width == 640 && height == 480 ? pixels[0] : 0xBAD;
        if (src) s->src = *src;
        s->hadDst = dst != nullptr;
        s->fullScreen = fullScreen;
      },
      &seen);
  {
    // Scoped so the device is released before the handler is removed.
    Objects o;
    ASSERT_EQ(o.Create(FullScreen(D3DFMT_R5G6B5)), D3D_OK);
    o.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    const RECT band{0, 60, 640, 420};
    ASSERT_EQ(o.device->Present(&band, &band, nullptr, nullptr), D3D_OK);
  }
  // Removing the handler keeps later tests from writing into this test's local state.
  D3DSetPresentHandler(nullptr, nullptr);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.firstPixel & 0xFFFFFF, 0x848284u);  // quantised to 5:6:5
  // The source rectangle arrives unchanged, so its top is 60.
  EXPECT_EQ(seen.src.top, 60);
  EXPECT_TRUE(seen.hadDst);
  EXPECT_TRUE(seen.fullScreen);
}

TEST(Device, LightsAndTextureReferences) {
  Objects o;
  ASSERT_EQ(o.Create(FullScreen(D3DFMT_X8R8G8B8)), D3D_OK);
  IDirect3DDevice8* d = o.device;
  D3DLIGHT8 l;
  // Light 3 was never set, so it cannot be read until LightEnable creates a default one.
  EXPECT_EQ(d->GetLight(3, &l), D3DERR_INVALIDCALL);
  ASSERT_EQ(d->LightEnable(3, TRUE), D3D_OK);  // creates the default light
  ASSERT_EQ(d->GetLight(3, &l), D3D_OK);
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(l.Direction.z, 1.0f);
  EXPECT_EQ(l.Diffuse.r, 1.0f);
  // Index 8 is refused.
  EXPECT_EQ(d->LightEnable(8, TRUE), D3DERR_INVALIDCALL);

  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(d->CreateTexture(4, 2, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
  D3DSURFACE_DESC desc;
  ASSERT_EQ(t->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Four R5G6B5 texels of 2 bytes each give a pitch of 8.
  EXPECT_EQ(locked.Pitch, 8);
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(t->UnlockRect(0), D3D_OK);
  const RECT tooBig{0, 0, 5, 1};
  // Right edge 5 lies outside the 4-texel-wide level.
  EXPECT_EQ(t->LockRect(0, &locked, &tooBig, 0), D3DERR_INVALIDCALL);

  ASSERT_EQ(d->SetTexture(0, t), D3D_OK);
  // Release returns the remaining count, and the device's binding keeps one reference.
  EXPECT_EQ(t->Release(), 1u);  // the device still holds it
  IDirect3DTexture8* bound = nullptr;
  ASSERT_EQ(d->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, t);
  // GetTexture added a reference, so releasing it brings the count back to 1.
  EXPECT_EQ(bound->Release(), 1u);
  ASSERT_EQ(d->SetTexture(0, nullptr), D3D_OK);  // frees it

  // Zero width is refused, as are a depth format for a texture and null geometry with five
  // triangles on the next lines.
  EXPECT_EQ(d->CreateTexture(0, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->DrawMeshTriangles(nullptr, 0, nullptr, 5, nullptr, 0), D3DERR_INVALIDCALL);
}

}  // namespace
