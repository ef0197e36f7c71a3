// The fixed-function shader bodies compile as GLSL ES 3.00 too (a WebGL 2 build reuses
// them): every key of the show and keys with every light type, texture coordinate
// generation, fog mode and alpha test, on an OpenGL ES 3.0 context of EGL's own.
// Skipped when EGL offers no OpenGL ES 3.0.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/shader_cache.h"
#include "platform/gl/show_shader_keys.h"

namespace {

// An OpenGL ES 3.0 context current for the test's life; the one current before comes back.
class EsContext {
 public:
  // Saves the display, context and surfaces that were current, so the destructor can put them
  // back. It then tries a surfaceless Mesa display, a config able to render ES 3, and a 3.0
  // context. Any failing step returns with current_ still false, which makes the test skip rather
  // than fail.
  EsContext() {
    previousDisplay_ = eglGetCurrentDisplay();
    previousContext_ = eglGetCurrentContext();
    previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
    previousRead_ = eglGetCurrentSurface(EGL_READ);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // When the extension entry point is absent, display_ stays EGL_NO_DISPLAY and the next line
    // returns.
    if (getPlatformDisplay) display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A failed choice resets config to null rather than keeping whatever eglChooseConfig wrote.
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    // No surfaces are given: the context is made current surfaceless, which is all that compiling
    // shaders needs.
    current_ = context_ != EGL_NO_CONTEXT && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  ~EsContext() {
    if (context_ != EGL_NO_CONTEXT) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    // The constructor bound OpenGL ES for this thread; desktop OpenGL is bound again before the
    // earlier context is restored.
    eglBindAPI(EGL_OPENGL_API);
    // Restores only when a context was current at construction.
    if (previousContext_ != EGL_NO_CONTEXT)
      eglMakeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
  }
  bool current() const { return current_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY, previousDisplay_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT, previousContext_ = EGL_NO_CONTEXT;
  EGLSurface previousDraw_ = EGL_NO_SURFACE, previousRead_ = EGL_NO_SURFACE;
  bool current_ = false;
};

// Takes every entry of kShowShaderKeys that FromText accepts; refused text is dropped without
// notice. Then one state with point, spot and directional lights, specular, normalization, fog, a
// GREATER alpha test and LERP/MULTIPLYADD ops is varied over 3 fog modes × 4 texture coordinate
// modes, adding 12 keys.
std::vector<ShaderKey> KeysToCompile() {
  std::vector<ShaderKey> keys;
  for (const char* text : kShowShaderKeys)
    if (auto key = ShaderKey::FromText(text)) keys.push_back(*key);
  PipelineState s = DefaultPipelineState(true, 640, 480);
  s.lights[0].Type = D3DLIGHT_POINT;
  s.lights[1].Type = D3DLIGHT_SPOT;
  s.lights[2].Type = D3DLIGHT_DIRECTIONAL;
  s.lightEnabled[0] = s.lightEnabled[1] = s.lightEnabled[2] = true;
  s.renderStates[D3DRS_SPECULARENABLE] = TRUE;
  s.renderStates[D3DRS_NORMALIZENORMALS] = TRUE;
  s.renderStates[D3DRS_FOGENABLE] = TRUE;
  s.renderStates[D3DRS_ALPHATESTENABLE] = TRUE;
  s.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
  s.stage0[D3DTSS_COLOROP] = D3DTOP_LERP;
  s.stage0[D3DTSS_ALPHAOP] = D3DTOP_MULTIPLYADD;
  for (DWORD fog : {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR})
    for (DWORD texgen : {D3DTSS_TCI_PASSTHRU, D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                         D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR}) {
      s.renderStates[D3DRS_FOGTABLEMODE] = fog;
      s.stage0[D3DTSS_TEXCOORDINDEX] = texgen;
      // Pass-through is zero, so it takes two-component coordinates; the three generated modes
      // take three projected components.
      s.stage0[D3DTSS_TEXTURETRANSFORMFLAGS] = texgen ? (D3DTTFF_COUNT3 | D3DTTFF_PROJECTED) : D3DTTFF_COUNT2;
      // The second argument is true for the three generating modes and false for pass-through.
      keys.push_back(MakeShaderKey(s, texgen != D3DTSS_TCI_PASSTHRU));
    }
  return keys;
}

// Compiles each key with a cache set to the ES 3.00 dialect. A null result fails the expectation
// with the key's text and the compiler message. The loop still runs on, so every failing key is
// reported in one run.
TEST(GlslEs, EveryShaderCompilesAsGlslEs300) {
  EsContext es;
  if (!es.current()) GTEST_SKIP() << "EGL offers no OpenGL ES 3.0 context here";
  ShaderCache cache(GlslDialect::Es300);
  for (const ShaderKey& key : KeysToCompile()) {
    std::string error;
    EXPECT_NE(cache.Get(key, error), nullptr) << key.ToText() << ": " << error;
  }
}

}  // namespace
