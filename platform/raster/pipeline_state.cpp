// The default state table of a freshly created device and the render target's allocation.
// Depends on pipeline_state.h. The values are Direct3D 8's documented defaults.
#include "platform/raster/pipeline_state.h"

// Value-initialisation zeroes all sixteen entries, so only the diagonal needs setting.
D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Builds the state in one pass over a value-initialised PipelineState. Render and stage states not
// assigned here stay 0, and so do the lights, their enabled flags and the material. The texture
// pointer stays null, which SampleTexture reads as opaque white.
PipelineState DefaultPipelineState(bool autoDepthStencil, int width, int height) {
  PipelineState s;
  auto& rs = s.renderStates;
  // Depth testing starts on only when the device was created with an automatic depth-stencil
  // surface.
  rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_DITHERENABLE] = FALSE;
  rs[D3DRS_ALPHABLENDENABLE] = FALSE;
  rs[D3DRS_FOGENABLE] = FALSE;
  rs[D3DRS_SPECULARENABLE] = FALSE;
  rs[D3DRS_FOGCOLOR] = 0;
  rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
  // The three fog floats are held as their bit patterns in DWORD slots, and TableFogFactor reads
  // them back with bit_cast.
  rs[D3DRS_FOGSTART] = D3DFloatBits(0.0f);
  rs[D3DRS_FOGEND] = D3DFloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = D3DFloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1;  // KEEP
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_AMBIENT] = 0;
  rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_NORMALIZENORMALS] = FALSE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  // ShadePixel reads only the low three bits (1 red, 2 green, 4 blue), so 0xF writes every colour
  // channel.
  rs[D3DRS_COLORWRITEENABLE] = 0x0000000Fu;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  auto& ts = s.stage0;
  ts[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  ts[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  ts[D3DTSS_TEXCOORDINDEX] = 0;
  ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
  ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
  ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
  ts[D3DTSS_MAXANISOTROPY] = 1;
  ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  // In stage 0, Argument resolves CURRENT to the interpolated diffuse colour.
  ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;

  // The chained assignment gives all four transforms their own copy of the identity.
  s.world = s.view = s.projection = s.texture0 = IdentityMatrix();
  // The viewport covers the whole target, from (0, 0), with depth range 0 to 1.
  s.viewport = D3DVIEWPORT8{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
  return s;
}

// The pixel count is formed in size_t before multiplying, so width * height cannot overflow int.
// For example, 1024 x 768 gives 786432 entries.
Framebuffer MakeFramebuffer(int width, int height, D3DFORMAT colorFormat, D3DFORMAT depthFormat) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.colorFormat = colorFormat;
  fb.depthFormat = depthFormat;
  // Colour starts as 0 (black), one 0x00RRGGBB word per pixel.
  fb.color.assign(static_cast<std::size_t>(width) * height, 0u);
  // The depth vector stays empty when there is no depth format. MakePixelSetup takes that
  // emptiness to mean depth testing is off, whatever ZENABLE says.
  if (depthFormat != D3DFMT_UNKNOWN) fb.depth.assign(static_cast<std::size_t>(width) * height, 1.0f);
  return fb;
}
