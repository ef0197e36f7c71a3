// The fixed-function GLSL. Each body follows the reference rasterizer's float operations
// (platform/raster/vertex_pipeline.cpp, pixel_pipeline.cpp) step by step; the key's
// #defines remove what a state combination does not use, so the driver compiles a shader
// with no branches on state. Depends on shader_sources.h.
//
// Conventions shared with gl_backend.cpp: matrices arrive as Direct3D stores them (rows of
// a row-vector transform), which GL reads as columns, so `M * v` is Direct3D's `v x M`.
// The target holds Direct3D's rows top-down in GL's row order, so window y is Direct3D's
// screen y; uPixelOffset moves the picture half a pixel so that pixel centres land where
// Direct3D puts them (integer points), and clip z from 0..w becomes GL's -w..w.
#include "platform/gl/shader_sources.h"

// Desktop GLSL 3.30 defaults float precision to high, so it needs only the version line. GLSL ES
// 3.00 fragment shaders have no default float precision, hence the precision lines. Get puts this
// string first in the source.
const char* GlslVersionLines(GlslDialect dialect) {
  return dialect == GlslDialect::Core330 ? "#version 330 core\n"
                                         : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Needs the key's defines in front, so it does not compile alone. Lighting is summed per vertex in
// camera space by the unrolled LIGHT_CALLS, and a point or spot light beyond its range adds
// nothing. Coordinates come from the vertex or from generation, then the texture matrix with an
// optional divide by the last used component. The output position flips y for top-down rows and
// shifts by uPixelOffset times w, so the offset survives the divide. It maps z by 2z - w: z = 0
// gives -w and z = w gives w.
const char* const kFixedFunctionVertexBody = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;

uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uPixelOffset;  // (1 / viewport width, 1 / viewport height)
uniform mat4 uTextureMatrix;

out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vTexCoord;
out float vClipZ;  // Direct3D's clip z: with gl_FragCoord.w it gives the device depth

// Zero (never NaN) for a zero or non-finite vector.
vec3 safeNormalize(vec3 a) {
  float len = length(a);
  if (!(len > 0.0) || isinf(len) || isnan(len)) return vec3(0.0);
  return a * (1.0 / len);
}

float clamp01(float v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

#if LIGHTING
struct Light {
  vec3 position;   // camera space
  vec3 direction;  // camera space, normalised (zero for a zero direction)
  vec3 diffuse;
  vec3 ambient;
  vec3 specular;
  float range;
  vec3 attenuation;
  float cosTheta;
  float cosPhi;
  float falloff;
};
uniform Light uLights[LIGHT_COUNT];
uniform vec3 uGlobalAmbient;
uniform vec3 uMaterialEmissive;
uniform vec3 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec3 uMaterialSpecular;
uniform float uMaterialPower;

vec3 gAmbientSum;
vec3 gDiffuseSum;
vec3 gSpecularSum;

void addLight(Light l, int type, vec3 pe, vec3 ne) {
  vec3 toLight;
  float atten = 1.0;
  float spot = 1.0;
  if (type == LIGHT_DIRECTIONAL) {
    toLight = -l.direction;
  } else {
    vec3 delta = l.position - pe;
    float dist = length(delta);
    if (!(dist <= l.range)) return;
    toLight = dist > 0.0 ? delta * (1.0 / dist) : vec3(0.0);
    float denom = l.attenuation.x + l.attenuation.y * dist + l.attenuation.z * dist * dist;
    atten = 1.0 / denom;
    if (isinf(atten) || isnan(atten) || atten > 3.402823466e38) atten = 3.402823466e38;
    if (atten < 0.0) atten = 0.0;
    if (type == LIGHT_SPOT) {
      float rho = -dot(toLight, l.direction);
      if (l.direction == vec3(0.0)) {
        spot = 0.0;
      } else if (rho > l.cosTheta) {
        spot = 1.0;
      } else if (rho <= l.cosPhi) {
        spot = 0.0;
      } else {
        float ratio = (rho - l.cosPhi) / (l.cosTheta - l.cosPhi);
        spot = l.falloff == 1.0 ? ratio : pow(ratio, l.falloff);
        if (isinf(spot) || isnan(spot)) spot = 0.0;
      }
    }
  }
  float scale = atten * spot;
  if (scale == 0.0) return;
  float nDotL = max(0.0, dot(ne, toLight));
  gAmbientSum += scale * l.ambient;
  gDiffuseSum += (scale * nDotL) * l.diffuse;
#if SPECULAR
  if (nDotL > 0.0) {
#if LOCAL_VIEWER
    vec3 view = safeNormalize(-pe);
#else
    vec3 view = vec3(0.0, 0.0, -1.0);
#endif
    vec3 halfway = safeNormalize(toLight + view);
    float nDotH = max(0.0, dot(ne, halfway));
    float sp = scale * (uMaterialPower == 0.0 ? 1.0 : pow(nDotH, uMaterialPower));
    gSpecularSum += sp * l.specular;
  }
#endif
}
#endif

void main() {
  vec3 pe = (uWorldView * vec4(aPosition, 1.0)).xyz;
  vec4 clip = uProjection * vec4(pe, 1.0);
  vec3 ne = uNormalMatrix * aNormal;
#if NORMALIZE_NORMALS
  ne = safeNormalize(ne);
#endif

  vSpecular = vec3(0.0);
#if LIGHTING
  gAmbientSum = vec3(0.0);
  gDiffuseSum = vec3(0.0);
  gSpecularSum = vec3(0.0);
  LIGHT_CALLS
  vec3 c = uMaterialEmissive + uMaterialAmbient * (uGlobalAmbient + gAmbientSum) +
           uMaterialDiffuse.rgb * gDiffuseSum;
  vDiffuse = vec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(uMaterialDiffuse.a));
#if SPECULAR
  vec3 s = uMaterialSpecular * gSpecularSum;
  vSpecular = vec3(clamp01(s.r), clamp01(s.g), clamp01(s.b));
#endif
#else
  vDiffuse = vec4(1.0);
#endif

#if TEXGEN == TEXGEN_NORMAL
  vec4 tc = vec4(ne, 1.0);
#elif TEXGEN == TEXGEN_POSITION
  vec4 tc = vec4(pe, 1.0);
#elif TEXGEN == TEXGEN_REFLECTION
  vec3 eye = safeNormalize(pe);
  vec3 n = safeNormalize(ne);
  vec4 tc = vec4(eye - (2.0 * dot(eye, n)) * n, 1.0);
#else
  vec4 tc = vec4(aTexCoord, 1.0, 0.0);
#endif
#if TEX_TRANSFORM_COUNT == 0
  vTexCoord = tc.xy;
#else
  vec4 r = uTextureMatrix * tc;
  float u = r.x;
  float v = TEX_TRANSFORM_COUNT >= 2 ? r.y : 0.0;
#if TEX_PROJECTED && TEX_TRANSFORM_COUNT >= 2
  float q = r[TEX_TRANSFORM_COUNT - 1];
  u /= q;
  v = TEX_TRANSFORM_COUNT >= 3 ? v / q : v;
#endif
  vTexCoord = vec2(u, v);
#endif

  vClipZ = clip.z;
  gl_Position = vec4(clip.x + clip.w * uPixelOffset.x, -clip.y + clip.w * uPixelOffset.y,
                     2.0 * clip.z - clip.w, clip.w);
}
)GLSL";

// Rebuilds texture stage 0 from the interpolated diffuse and specular and the texel swizzled from
// BGRA. argument() and operate() receive macro constants, so their branches can fold away. The
// order is blend, clamp to 0..1, add specular, fog, then alpha test. gl_FragCoord.w is 1/w, so w
// is recovered by inverting it. Linear fog with start 10, end 50 and depth 30 gives f = 20/40 =
// 0.5, an even mix with the fog colour. The alpha test rounds alpha to 0..255 (0.5 gives 128)
// before comparing, so uAlphaRef is taken in that range.
const char* const kFixedFunctionFragmentBody = R"GLSL(
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTexCoord;
in float vClipZ;

uniform sampler2D uTexture;
uniform vec4 uTextureFactor;
uniform vec4 uFogColor;
uniform vec3 uFogParams;  // start, end, density
uniform float uAlphaRef;

out vec4 fragColor;

vec4 gDiffuse;
vec4 gSpecular;
vec4 gTexel;

float clamp01(float v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }
vec4 clamp01(vec4 c) { return vec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)); }

vec4 argument(int selector) {
  int which = selector & 15;
  vec4 v;
  if (which == TA_TEXTURE) v = gTexel;
  else if (which == TA_TFACTOR) v = uTextureFactor;
  else if (which == TA_SPECULAR) v = gSpecular;
  else v = gDiffuse;  // DIFFUSE, and CURRENT/TEMP, which in stage 0 are diffuse
  if ((selector & TA_COMPLEMENT) != 0) v = vec4(1.0) - v;
  if ((selector & TA_ALPHAREPLICATE) != 0) v = vec4(v.a);
  return v;
}

// One stage operation on the channels of x, y (and a0 for the three-argument ones).
vec4 operate(int op, vec4 x, vec4 y, vec4 a0) {
  if (op == TOP_SELECTARG1) return x;
  if (op == TOP_SELECTARG2) return y;
  if (op == TOP_MODULATE) return x * y;
  if (op == TOP_MODULATE2X) return 2.0 * x * y;
  if (op == TOP_MODULATE4X) return 4.0 * x * y;
  if (op == TOP_ADD) return x + y;
  if (op == TOP_ADDSIGNED) return x + y - 0.5;
  if (op == TOP_ADDSIGNED2X) return 2.0 * (x + y - 0.5);
  if (op == TOP_SUBTRACT) return x - y;
  if (op == TOP_ADDSMOOTH) return x + y - x * y;
  if (op == TOP_BLENDDIFFUSEALPHA) return x * gDiffuse.a + y * (1.0 - gDiffuse.a);
  if (op == TOP_BLENDTEXTUREALPHA) return x * gTexel.a + y * (1.0 - gTexel.a);
  if (op == TOP_BLENDFACTORALPHA) return x * uTextureFactor.a + y * (1.0 - uTextureFactor.a);
  if (op == TOP_BLENDCURRENTALPHA) return x * gDiffuse.a + y * (1.0 - gDiffuse.a);
  if (op == TOP_MULTIPLYADD) return a0 + x * y;
  if (op == TOP_LERP) return a0 * x + (vec4(1.0) - a0) * y;
  return x;  // operations the show never uses pass their first argument
}

bool compare(int func, float a, float b) {
  if (func == CMP_NEVER) return false;
  if (func == CMP_LESS) return a < b;
  if (func == CMP_EQUAL) return a == b;
  if (func == CMP_LESSEQUAL) return a <= b;
  if (func == CMP_GREATER) return a > b;
  if (func == CMP_NOTEQUAL) return a != b;
  if (func == CMP_GREATEREQUAL) return a >= b;
  return true;
}

void main() {
  gDiffuse = vDiffuse;
  gSpecular = vec4(vSpecular, 0.0);
#if HAS_TEXTURE
  gTexel = texture(uTexture, vTexCoord).bgra;  // texels are uploaded as B, G, R, A bytes
#else
  gTexel = vec4(1.0);
#endif

#if COLOR_OP == TOP_DISABLE
  vec4 color = clamp01(gDiffuse);
#else
  vec4 color = operate(COLOR_OP, argument(COLOR_ARG1), argument(COLOR_ARG2), argument(COLOR_ARG0));
#if ALPHA_OP == TOP_DISABLE
  color.a = gDiffuse.a;
#else
  color.a = operate(ALPHA_OP, argument(ALPHA_ARG1), argument(ALPHA_ARG2), argument(ALPHA_ARG0)).a;
#endif
  color = clamp01(color);
#endif

#if SPECULAR
  color.rgb = min(vec3(1.0), color.rgb + gSpecular.rgb);
#endif

#if FOG_MODE != FOG_NONE
  float w = 1.0 / gl_FragCoord.w;
#if W_FOG
  float depth = w;
#else
  float depth = vClipZ / w;
#endif
  float start = uFogParams.x, end = uFogParams.y, density = uFogParams.z;
#if FOG_MODE == FOG_LINEAR
  float f = end == start ? (depth < end ? 1.0 : 0.0) : (end - depth) / (end - start);
#elif FOG_MODE == FOG_EXP
  float f = exp(-depth * density);
#else
  float f = exp(-(depth * density) * (depth * density));
#endif
  f = clamp01(f);
  color.rgb = f * color.rgb + (1.0 - f) * uFogColor.rgb;
#endif

#if ALPHA_TEST
  if (!compare(ALPHA_FUNC, floor(color.a * 255.0 + 0.5), uAlphaRef)) discard;
#endif
  fragColor = color;
}
)GLSL";
