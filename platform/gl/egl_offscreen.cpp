// EGL context creation and the factory that puts GL back ends on it.
// Depends on egl_offscreen.h, gl_backend.h and the EGL library.
#include "platform/gl/egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>
#include <mutex>

#include "platform/d3d8/d3d8.h"
#include "platform/gl/gl_backend.h"

namespace {

// Owns one EGL display and one desktop GL 3.3 core context. Open makes the context current on the
// calling thread with no surface.
class EglContext {
 public:
  ~EglContext() {
    // A failed Open that never got a display leaves nothing to tear down. The destructor unbinds
    // the context before destroying it and terminating the display.
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
    eglReleaseThread();
  }

  bool Open(std::string& error) {
    // The surfaceless Mesa platform is tried first through the extension entry point. If it is
    // absent or fails to initialize, the default display is used instead.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
      display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
      display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
        display_ = EGL_NO_DISPLAY;
        error = "EGL has no display to render on (is Mesa's libegl-mesa0 installed?)";
        return false;
      }
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      error = "EGL offers no desktop OpenGL";
      return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &configs) || configs < 1) config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
      error = "EGL cannot make an OpenGL 3.3 core context";
      return false;
    }
    // Binding with EGL_NO_SURFACE needs surfaceless context support; if that is missing, the
    // failure is reported here.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      error = "EGL cannot use a context without a surface";
      return false;
    }
    return true;
  }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

std::mutex gMutex;
// The context is held only weakly. It lives while some caller or back end owns a shared_ptr, and
// the next call after the last owner lets go opens a new one.
std::weak_ptr<EglContext> gContext;

std::shared_ptr<EglContext> SharedContext(std::string& error) {
  // The lock makes concurrent first calls share one Open instead of racing to create two contexts.
  std::lock_guard lock(gMutex);
  if (auto alive = gContext.lock()) return alive;
  auto made = std::make_shared<EglContext>();
  if (!made->Open(error)) return nullptr;
  gContext = made;
  return made;
}

}  // namespace

bool UseOffscreenGpuDevices(int msaa, std::string& error) {
  // Made once here so that a missing driver is reported before any device is asked for.
  const std::shared_ptr<EglContext> probe = SharedContext(error);
  if (!probe) return false;
  // Each back end keeps the shared context alive through options.keepAlive. If no device exists
  // when this function returns, the probe's context closes and the first device opens a new one.
  D3DSetGpuBackendFactory([msaa](const BackendTarget& target, std::string& why) -> std::unique_ptr<RenderBackend> {
    std::shared_ptr<EglContext> context = SharedContext(why);
    if (!context) return nullptr;
    GlBackendOptions options;
    options.msaa = msaa;
    options.keepAlive = context;
    return GlBackend::Create(target, options, why);
  });
  D3DForceRasterizer(D3DRasterizerChoice::Gpu);
  return true;
}

std::string OffscreenGpuRenderer() {
  std::string error;
  const std::shared_ptr<EglContext> context = SharedContext(error);
  // An empty string means no context could be opened, or GL gave no renderer name.
  if (!context) return "";
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer ? renderer : "";
}
