// Building shader keys from states and turning them into #define lines.
// Depends on shader_key.h and platform/raster/pixel_pipeline.h (fog's choice of depth).
#include "platform/gl/shader_key.h"

#include <cstdio>

#include "platform/raster/pixel_pipeline.h"

namespace {

// A stage argument keeps its selector and its two modifiers.
std::uint8_t Argument(DWORD selector) {
  // The masked bits fit in one byte, and any other bits of the selector are dropped so they cannot
  // split keys.
  return static_cast<std::uint8_t>(selector & (D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE));
}

// Operations beyond the table the shader knows act as SELECTARG1, as in the reference.
std::uint8_t Operation(DWORD op) { return static_cast<std::uint8_t>(op <= D3DTOP_LERP ? op : D3DTOP_SELECTARG1); }

}  // namespace

// Fields left unset stay zero, so state that has no effect in a combination does not split keys.
// Examples are light types with lighting off, or the stage arguments when the colour operation is
// disabled.
ShaderKey MakeShaderKey(const PipelineState& s, bool hasTexture) {
  ShaderKey key;
  auto& f = key.fields;
  const bool lighting = s.rs(D3DRS_LIGHTING) != FALSE;
  f[ShaderKey::kLighting] = lighting;
  if (lighting) {
    int count = 0;
    for (int i = 0; i < kMaxLights; ++i)
      if (s.lightEnabled[i]) f[ShaderKey::kLightTypes0 + count++] = static_cast<std::uint8_t>(s.lights[i].Type);
    f[ShaderKey::kLightCount] = static_cast<std::uint8_t>(count);
    f[ShaderKey::kSpecular] = s.rs(D3DRS_SPECULARENABLE) != FALSE;
    // The local viewer only changes the specular half-vector, so it is keyed only when specular is
    // on.
    f[ShaderKey::kLocalViewer] = f[ShaderKey::kSpecular] && s.rs(D3DRS_LOCALVIEWER) != FALSE;
  }
  f[ShaderKey::kNormalize] = s.rs(D3DRS_NORMALIZENORMALS) != FALSE;
  // Bits 16 and 17 of the coordinate index select generation. 0 passes the vertex's coordinates,
  // and 1 to 3 match TEXGEN_NORMAL, TEXGEN_POSITION and TEXGEN_REFLECTION in Defines; the low
  // index bits are ignored.
  f[ShaderKey::kTexGen] = static_cast<std::uint8_t>((s.tss(D3DTSS_TEXCOORDINDEX) >> 16) & 3);
  const DWORD ttff = s.tss(D3DTSS_TEXTURETRANSFORMFLAGS);
  // The low byte is the number of transformed components, capped at 4. Projection is keyed only
  // with a nonzero count: count 3 with PROJECTED gives count 3, projected 1; count 0 with
  // PROJECTED gives projected 0.
  const DWORD count = ttff & 0xFFu;
  f[ShaderKey::kTexTransformCount] = static_cast<std::uint8_t>(count > 4 ? 4 : count);
  f[ShaderKey::kTexProjected] = count != 0 && (ttff & D3DTTFF_PROJECTED) != 0;
  f[ShaderKey::kHasTexture] = hasTexture;
  const DWORD colorOp = s.tss(D3DTSS_COLOROP);
  f[ShaderKey::kColorOp] = Operation(colorOp);
  // With the colour stage disabled the fragment body reads no argument or alpha field. Leaving
  // them zero keeps such keys equal however the other stage states are set.
  if (colorOp != D3DTOP_DISABLE) {
    f[ShaderKey::kColorArg0] = Argument(s.tss(D3DTSS_COLORARG0));
    f[ShaderKey::kColorArg1] = Argument(s.tss(D3DTSS_COLORARG1));
    f[ShaderKey::kColorArg2] = Argument(s.tss(D3DTSS_COLORARG2));
    const DWORD alphaOp = s.tss(D3DTSS_ALPHAOP);
    f[ShaderKey::kAlphaOp] = Operation(alphaOp);
    if (alphaOp != D3DTOP_DISABLE) {
      f[ShaderKey::kAlphaArg0] = Argument(s.tss(D3DTSS_ALPHAARG0));
      f[ShaderKey::kAlphaArg1] = Argument(s.tss(D3DTSS_ALPHAARG1));
      f[ShaderKey::kAlphaArg2] = Argument(s.tss(D3DTSS_ALPHAARG2));
    }
  }
  const DWORD fogMode = s.rs(D3DRS_FOGTABLEMODE);
  // Only the table modes EXP, EXP2 and LINEAR are keyed. Fog off or any other mode leaves kFogMode
  // at 0, which Defines makes equal to FOG_NONE, so the body skips fog.
  if (s.rs(D3DRS_FOGENABLE) != FALSE && fogMode >= D3DFOG_EXP && fogMode <= D3DFOG_LINEAR) {
    f[ShaderKey::kFogMode] = static_cast<std::uint8_t>(fogMode);
    // The fragment body's fog depth follows this choice: W_FOG 1 uses w, and 0 uses clip z divided
    // by w.
    f[ShaderKey::kWFog] = ProjectionUsesWFog(s.projection);
  }
  if (s.rs(D3DRS_ALPHATESTENABLE) != FALSE) {
    const DWORD func = s.rs(D3DRS_ALPHAFUNC);
    f[ShaderKey::kAlphaTest] = 1;
    // An out-of-range comparison becomes ALWAYS, so the test passes every fragment instead of
    // using an unknown function.
    f[ShaderKey::kAlphaFunc] = static_cast<std::uint8_t>(func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func : D3DCMP_ALWAYS);
  }
  return key;
}

// Two lowercase hex digits per field, in field order; a field of 10 gives "0a". The three-byte
// buffer holds the two digits and the terminator.
std::string ShaderKey::ToText() const {
  std::string text;
  char digits[3];
  for (std::uint8_t v : fields) {
    std::snprintf(digits, sizeof digits, "%02x", v);
    text += digits;
  }
  return text;
}

// Any length other than two digits per field is rejected, as is any character outside 0-9 and a-f,
// including uppercase hex.
std::optional<ShaderKey> ShaderKey::FromText(const std::string& text) {
  if (text.size() != 2 * kFieldCount) return std::nullopt;
  ShaderKey key;
  for (int i = 0; i < kFieldCount; ++i) {
    unsigned value = 0;
    for (int d = 0; d < 2; ++d) {
      const char c = text[2 * i + d];
      const int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    key.fields[i] = static_cast<std::uint8_t>(value);
  }
  // Only keys that MakeShaderKey can produce: anything else is not a shader of ours.
  const auto& f = key.fields;
  // The bounds follow what MakeShaderKey writes, so a listed key cannot ask Defines for an
  // operation, fog mode or comparison the bodies do not handle.
  if (f[kLighting] > 1 || f[kLightCount] > kMaxLights || f[kTexGen] > 3 || f[kTexTransformCount] > 4 ||
      f[kColorOp] > D3DTOP_LERP || f[kAlphaOp] > D3DTOP_LERP || f[kFogMode] > D3DFOG_LINEAR ||
      f[kAlphaFunc] > D3DCMP_ALWAYS)
    return std::nullopt;
  // Only the slots below the light count must hold valid light types; they are the only ones
  // Defines turns into calls.
  for (int i = 0; i < f[kLightCount]; ++i)
    if (f[kLightTypes0 + i] < D3DLIGHT_POINT || f[kLightTypes0 + i] > D3DLIGHT_DIRECTIONAL) return std::nullopt;
  return key;
}

std::size_t ShaderKeyHash::operator()(const ShaderKey& key) const {
  // 64-bit FNV-1a everywhere, folded to size_t (32 bits in the browser build).
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t v : key.fields) h = (h ^ v) * 1099511628211ull;
  // XORing the high half into the low half gives a 32-bit size_t bits from all 64.
  return static_cast<std::size_t>(h ^ (h >> 32));
}

// The enumeration numbers are defined first so that the key's fields, written below as plain
// integers, can be compared with them inside #if. This first part is the same for every key.
std::string ShaderKey::Defines() const {
  std::string d;
  auto define = [&d](const char* name, int value) { d += "#define " + std::string(name) + " " + std::to_string(value) + "\n"; };
  // The numbers of the Direct3D enumerations the bodies compare with.
  define("LIGHT_POINT", D3DLIGHT_POINT);
  define("LIGHT_SPOT", D3DLIGHT_SPOT);
  define("LIGHT_DIRECTIONAL", D3DLIGHT_DIRECTIONAL);
  define("TEXGEN_NORMAL", 1);
  define("TEXGEN_POSITION", 2);
  define("TEXGEN_REFLECTION", 3);
  define("TA_TFACTOR", static_cast<int>(D3DTA_TFACTOR));
  define("TA_TEXTURE", static_cast<int>(D3DTA_TEXTURE));
  define("TA_SPECULAR", static_cast<int>(D3DTA_SPECULAR));
  define("TA_COMPLEMENT", static_cast<int>(D3DTA_COMPLEMENT));
  define("TA_ALPHAREPLICATE", static_cast<int>(D3DTA_ALPHAREPLICATE));
  const std::pair<const char*, int> ops[] = {
      {"TOP_DISABLE", D3DTOP_DISABLE}, {"TOP_SELECTARG1", D3DTOP_SELECTARG1},
      {"TOP_SELECTARG2", D3DTOP_SELECTARG2}, {"TOP_MODULATE", D3DTOP_MODULATE},
      {"TOP_MODULATE2X", D3DTOP_MODULATE2X}, {"TOP_MODULATE4X", D3DTOP_MODULATE4X},
      {"TOP_ADD", D3DTOP_ADD}, {"TOP_ADDSIGNED", D3DTOP_ADDSIGNED},
      {"TOP_ADDSIGNED2X", D3DTOP_ADDSIGNED2X}, {"TOP_SUBTRACT", D3DTOP_SUBTRACT},
      {"TOP_ADDSMOOTH", D3DTOP_ADDSMOOTH}, {"TOP_BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA},
      {"TOP_BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA},
      {"TOP_BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA},
      {"TOP_BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA}, {"TOP_MULTIPLYADD", D3DTOP_MULTIPLYADD},
      {"TOP_LERP", D3DTOP_LERP}};
  for (const auto& [name, value] : ops) define(name, value);
  const std::pair<const char*, int> cmps[] = {
      {"CMP_NEVER", D3DCMP_NEVER}, {"CMP_LESS", D3DCMP_LESS}, {"CMP_EQUAL", D3DCMP_EQUAL},
      {"CMP_LESSEQUAL", D3DCMP_LESSEQUAL}, {"CMP_GREATER", D3DCMP_GREATER},
      {"CMP_NOTEQUAL", D3DCMP_NOTEQUAL}, {"CMP_GREATEREQUAL", D3DCMP_GREATEREQUAL}};
  for (const auto& [name, value] : cmps) define(name, value);
  define("FOG_NONE", D3DFOG_NONE);
  define("FOG_EXP", D3DFOG_EXP);
  define("FOG_EXP2", D3DFOG_EXP2);
  define("FOG_LINEAR", D3DFOG_LINEAR);

  const auto& f = fields;
  define("LIGHTING", f[kLighting]);
  define("LIGHT_COUNT", f[kLightCount] > 0 ? f[kLightCount] : 1);  // arrays cannot be empty
  std::string calls;
  // One addLight call is unrolled per enabled light, with its type as a literal. Types 1 and 3
  // give `addLight(uLights[0], 1, pe, ne); addLight(uLights[1], 3, pe, ne);`, and no lights give
  // an empty macro.
  for (int i = 0; i < f[kLightCount]; ++i)
    calls += "addLight(uLights[" + std::to_string(i) + "], " + std::to_string(f[kLightTypes0 + i]) + ", pe, ne); ";
  // This is written by hand because the value is text, not a number. It must stay on one line,
  // since a #define ends at the newline.
  d += "#define LIGHT_CALLS " + calls + "\n";
  define("SPECULAR", f[kSpecular]);
  define("NORMALIZE_NORMALS", f[kNormalize]);
  define("LOCAL_VIEWER", f[kLocalViewer]);
  define("TEXGEN", f[kTexGen]);
  define("TEX_TRANSFORM_COUNT", f[kTexTransformCount]);
  define("TEX_PROJECTED", f[kTexProjected]);
  define("HAS_TEXTURE", f[kHasTexture]);
  define("COLOR_OP", f[kColorOp]);
  define("COLOR_ARG0", f[kColorArg0]);
  define("COLOR_ARG1", f[kColorArg1]);
  define("COLOR_ARG2", f[kColorArg2]);
  define("ALPHA_OP", f[kAlphaOp]);
  define("ALPHA_ARG0", f[kAlphaArg0]);
  define("ALPHA_ARG1", f[kAlphaArg1]);
  define("ALPHA_ARG2", f[kAlphaArg2]);
  define("FOG_MODE", f[kFogMode]);
  define("W_FOG", f[kWFog]);
  define("ALPHA_TEST", f[kAlphaTest]);
  define("ALPHA_FUNC", f[kAlphaFunc]);
  return d;
}
