// The GPU back end's drawing: targets, state, uniforms, streaming and read-back.
// Depends on gl_backend.h, platform/d3d8/device_impl.h (textures) and platform/raster
// (the same camera-space light and normal matrix set-up as the reference, colour
// quantisation for 16-bit read-back).
#include "platform/gl/gl_backend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/gl/show_shader_keys.h"
#include "platform/raster/pixel_formats.h"
#include "platform/raster/pixel_pipeline.h"
#include "platform/raster/vertex_pipeline.h"

namespace {

// Stream grows a ring when a single draw needs more than it holds. Until then the vertex ring
// stays at 4 MiB (4 << 20 = 4,194,304 bytes) and the index ring at 2 MiB.
constexpr GLsizeiptr kInitialVertexRing = 4 << 20;
constexpr GLsizeiptr kInitialIndexRing = 2 << 20;
// The longest FinishReadBack waits on a read-back fence: 10 seconds, written in nanoseconds.
constexpr GLuint64 kFenceWaitNanoseconds = 10'000'000'000ull;

// A texture's copy in video memory with the sampler settings it has now.
class GlTexture final : public BackendTexture {
 public:
  // The weak owner ties the GL name to the token of the back end that made it. glGenTextures needs
  // that back end's context to be current.
  GlTexture(std::weak_ptr<int> owner, int width, int height) : width(width), height(height), owner_(std::move(owner)) {
    glGenTextures(1, &name);
  }
  // The name dies with its context when the back end went first.
  ~GlTexture() override {
    // An expired owner means the GlBackend whose textureOwner_ made this texture is destroyed, so
    // no delete call is issued for it.
    if (!owner_.expired()) glDeleteTextures(1, &name);
  }
  // True only for the back end whose token made this texture. After that back end is gone, lock()
  // yields null, which never equals a live token.
  bool OwnedBy(const std::shared_ptr<int>& owner) const { return owner_.lock() == owner; }

  // Stays 0 until glGenTextures fills it in the constructor.
  GLuint name = 0;
  // The size the storage was allocated at. TextureChanged makes a new texture when the texels
  // arrive at another size.
  int width, height;
  // The sampler parameters last set on this texture object. 0 matches no filter or wrap enum, so
  // the first BindTexture sets all three.
  GLint wrapS = 0, wrapT = 0, filter = 0;

 private:
  std::weak_ptr<int> owner_;
};

// Streamed bytes go straight into the ring where the buffer can be mapped without waiting;
// WebGL 2 cannot map buffers, so there they are gathered in memory of ours and copied in.
#if defined(__EMSCRIPTEN__)
std::vector<std::uint8_t>& StreamScratch() {
  // Static so its capacity survives between draws. One buffer serves both vertex and index writes
  // because each write is copied out in EndStreamWrite before the next begins.
  static std::vector<std::uint8_t> scratch;
  return scratch;
}
void* BeginStreamWrite(GLenum, GLintptr, GLsizeiptr bytes) {
  // The scratch memory is sized to exactly this write. The offset is only used when EndStreamWrite
  // copies it in.
  StreamScratch().resize(static_cast<std::size_t>(bytes));
  return StreamScratch().data();
}
void EndStreamWrite(GLenum binding, GLintptr at, GLsizeiptr bytes) {
  // Copies the gathered bytes to the reserved range of the buffer bound at `binding`.
  glBufferSubData(binding, at, bytes, StreamScratch().data());
}
#else
void* BeginStreamWrite(GLenum binding, GLintptr at, GLsizeiptr bytes) {
  // Unsynchronized mapping skips waiting for the GPU; the ring only hands out ranges not used
  // since its last orphaning. Invalidating the range tells the driver the old contents are not
  // needed.
  constexpr GLbitfield kWrite = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
  // Null when mapping fails; Stream then returns false and the draw is skipped.
  return glMapBufferRange(binding, at, bytes, kWrite);
}
// Unmapping must happen before glDrawElements reads the buffer.
void EndStreamWrite(GLenum binding, GLintptr, GLsizeiptr) { glUnmapBuffer(binding); }
#endif

// R5G6B5 keeps its 5-6-5 layout. X1R5G5B5 gets RGB5_A1, whose alpha bit goes unread. Every other
// format is stored at 8 bits a channel.
GLenum ColorFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_R5G6B5: return GL_RGB565;
    case D3DFMT_X1R5G5B5: return GL_RGB5_A1;
    default: return GL_RGBA8;
  }
}

// Every 16-bit depth format, including D15S1 without its stencil bit, becomes a 16-bit depth
// buffer.
GLenum DepthFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1: return GL_DEPTH_COMPONENT16;
    default: return GL_DEPTH_COMPONENT24;  // D32 too: the software path keeps 24 bits of it
  }
}

// D3DCMP_ALWAYS and any unknown value both map to GL_ALWAYS.
GLenum CompareFunction(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The target has no alpha of its own (it reads as 1), so the destination-alpha factors
// are constants.
GLenum BlendFactor(DWORD f) {
  // With destination alpha always 1, INVDESTALPHA is 1 - 1 = 0 and DESTALPHA is 1, hence GL_ZERO
  // and GL_ONE.
  switch (f) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ZERO;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_ZERO;  // min(src alpha, 1 - 1) on colour
    default: return GL_ONE;                     // ONE, DESTALPHA and unknown factors
  }
}

// D3DBLENDOP_ADD and unknown operations map to GL_FUNC_ADD.
GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DTADDRESS_WRAP and unknown modes map to GL_REPEAT.
GLint AddressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_EDGE;  // the reference clamps borders too
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// The back end that set the current context's state last (back ends may share a context).
thread_local const GlBackend* gLastUser = nullptr;

// enabled_ caches only these four capabilities. SlotOf maps any other cap to the scissor slot, so
// Enable serves these four only.
enum CapSlot { kBlendSlot, kCullSlot, kDepthSlot, kScissorSlot };

int SlotOf(GLenum cap) {
  switch (cap) {
    case GL_BLEND: return kBlendSlot;
    case GL_CULL_FACE: return kCullSlot;
    case GL_DEPTH_TEST: return kDepthSlot;
    default: return kScissorSlot;
  }
}

}  // namespace

// Each slot is filled with -1, meaning unknown, so the first Enable of each capability always
// calls GL. textureOwner_ is the token that GlTexture holds weakly.
GlBackend::GlBackend(const BackendTarget& target, const GlBackendOptions& options, GlslDialect dialect)
    : target_(target), options_(options), shaders_(dialect), textureOwner_(std::make_shared<int>(0)) {
  enabled_.fill(-1);
}

std::unique_ptr<GlBackend> GlBackend::Create(const BackendTarget& target, const GlBackendOptions& options,
                                             std::string& error) {
  // A null version string is taken to mean no context is current; everything below needs one.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    error = "no OpenGL context is current";
    return nullptr;
  }
  // ES contexts begin their GL_VERSION string with "OpenGL ES"; desktop contexts begin with the
  // number.
  const bool es = std::strncmp(version, "OpenGL ES", 9) == 0;
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // ES needs 3.0 or later and desktop needs 3.3 or later. For example, desktop 3.2 is refused and
  // ES 3.0 passes.
  if (es ? major < 3 : (major < 3 || (major == 3 && minor < 3))) {
    error = std::string("OpenGL ") + (es ? "ES 3.0" : "3.3") + " is needed; the context has " + version;
    return nullptr;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // A zero or negative side is refused, as is a side beyond the renderbuffer limit. For example,
  // 8192x600 fails under a limit of 4096.
  if (target.width <= 0 || target.height <= 0 || target.width > maxSize || target.height > maxSize) {
    error = "a " + std::to_string(target.width) + "x" + std::to_string(target.height) +
            " target is beyond this GPU's " + std::to_string(maxSize) + " pixels a side";
    return nullptr;
  }
  std::unique_ptr<GlBackend> backend(
      new GlBackend(target, options, es ? GlslDialect::Es300 : GlslDialect::Core330));
  // On failure the unique_ptr destroys the back end, whose destructor deletes whatever names
  // MakeTargets had made.
  if (!backend->MakeTargets(error)) return nullptr;
  return backend;
}

bool GlBackend::MakeTargets(std::string& error) {
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The request is clamped into [1, GL_MAX_SAMPLES]. For example, msaa 8 with a limit of 4 gives
  // 4, and msaa 0 gives 1.
  samples_ = std::clamp(options_.msaa, 1, std::max(1, static_cast<int>(maxSamples)));
  const GLsizei w = target_.width, h = target_.height;
  // Allocates storage for whichever renderbuffer is bound, multisampled only when samples_ > 1.
  auto storage = [&](GLenum format) {
    if (samples_ > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  };
  glGenFramebuffers(1, &drawFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  storage(ColorFormat(target_.colorFormat));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  // Without a depth format, depthBuffer_ stays 0. Clear and ApplyFixedState test it before
  // touching depth.
  if (target_.depthFormat != D3DFMT_UNKNOWN) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    storage(DepthFormat(target_.depthFormat));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the GPU cannot draw into this back-buffer format";
    return false;
  }
  // glReadPixels cannot read a multisampled framebuffer, and a blit out of one cannot scale. A
  // single-sample colour target of the same size therefore receives resolves first.
  if (samples_ > 1) {
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, ColorFormat(target_.colorFormat), w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the GPU cannot resolve into this back-buffer format";
      return false;
    }
  }
  // The draw framebuffer is left bound for Clear and the first draw.
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);

  // A single vertex array serves every draw. It also records the index ring's
  // GL_ELEMENT_ARRAY_BUFFER binding made a few lines below.
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexRing_);
  glGenBuffers(1, &indexRing_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexRing_);
  glBufferData(GL_ARRAY_BUFFER, kInitialVertexRing, nullptr, GL_STREAM_DRAW);
  vertexRingSize_ = kInitialVertexRing;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kInitialIndexRing, nullptr, GL_STREAM_DRAW);
  indexRingSize_ = kInitialIndexRing;
  // Attributes 0 to 2 stay enabled for the vertex array's whole life; Stream only repoints them at
  // each draw's offset.
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

  // Each pack buffer holds a whole frame at 4 bytes a pixel, for example 640x480 gives 1,228,800
  // bytes. StartReadBack alternates between the two.
  glGenBuffers(2, packBuffers_.data());
  const GLsizeiptr frameBytes = static_cast<GLsizeiptr>(w) * h * 4;
  for (GLuint b : packBuffers_) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
    glBufferData(GL_PIXEL_PACK_BUFFER, frameBytes, nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // RGBA8 rows are always a multiple of 4 bytes, so this alignment never pads rows.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Direct3D's clockwise (y down) is GL's counter-clockwise in the target's rows.
  glFrontFace(GL_CCW);
  // 16-bit targets round to nearest, as the software path does (GL dithers by default).
  glDisable(GL_DITHER);

  // A new target holds black and the farthest depth, as the software one does.
  const D3DRECT all{0, 0, w, h};
  // The depth bit is only asked for when a depth buffer exists. Clear also calls Touch, which
  // seeds the state cache.
  Clear(&all, 1, D3DCLEAR_TARGET | (depthBuffer_ ? D3DCLEAR_ZBUFFER : 0u), 0, 1.0f);
  // glGetError reports failures from any of the set-up calls above, not just the clear.
  if (glGetError() != GL_NO_ERROR) {
    error = "the GPU could not set up its targets";
    return false;
  }
  return true;
}

// Compiles the shaders listed in kShowShaderKeys before any drawing. Entries that FromText cannot
// parse are skipped, and a compile failure is only reported.
void GlBackend::Prepare() {
  std::vector<ShaderKey> keys;
  for (const char* text : kShowShaderKeys)
    if (auto key = ShaderKey::FromText(text)) keys.push_back(*key);
  std::string error;
  if (!Precompile(keys, error))
    std::fprintf(stderr, "GPU back end: a shader of the show did not compile: %s\n", error.c_str());
}

GlBackend::~GlBackend() {
  // When this environment variable names a file, every key in the shader cache is written there as
  // ToText gives it, one per line.
  if (const char* list = std::getenv("KELVARIN_SHADER_LIST")) {
    if (std::FILE* file = std::fopen(list, "w")) {
      for (const ShaderKey& key : shaders_.Keys()) std::fprintf(file, "%s\n", key.ToText().c_str());
      std::fclose(file);
    }
  }
  if (std::getenv("KELVARIN_GPU_COUNTERS")) {
    const GlCounters& c = counters_;
    // With no frame presented, the divisor is 1, so the per-frame figures are totals.
    const double frames = c.frames > 0 ? static_cast<double>(c.frames) : 1.0;
    std::fprintf(stderr,
                 "GPU back end, %llu frames at %dx%d, %d samples; per frame: %.1f draws, %.1f program "
                 "changes, %.1f other state changes, %.0f bytes of vertices and indices streamed; "
                 "%llu shader compiles and %llu bytes of texels uploaded in all, %llu and %llu of them "
                 "after the first frame\n",
                 static_cast<unsigned long long>(c.frames), target_.width, target_.height, samples_,
                 c.draws / frames, c.programChanges / frames, c.stateChanges / frames, c.bytesStreamed / frames,
                 static_cast<unsigned long long>(c.shaderCompiles), static_cast<unsigned long long>(c.bytesUploaded),
                 static_cast<unsigned long long>(c.shaderCompilesAfterFirstFrame),
                 static_cast<unsigned long long>(c.bytesUploadedAfterFirstFrame));
  }
  // Clearing this keeps a later back end made at the same address from being taken as the one
  // whose state GL still holds.
  if (gLastUser == this) gLastUser = nullptr;
  // A fence only exists for a read-back that was started and not yet finished.
  for (int i = 0; i < 2; ++i)
    if (packFences_[i]) glDeleteSync(packFences_[i]);
  glDeleteBuffers(2, packBuffers_.data());
  glDeleteBuffers(1, &vertexRing_);
  glDeleteBuffers(1, &indexRing_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteRenderbuffers(1, &colorBuffer_);
  // The depth buffer and the resolve pair only exist when MakeTargets made them.
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  glDeleteFramebuffers(1, &drawFramebuffer_);
  if (resolveFramebuffer_) {
    glDeleteRenderbuffers(1, &resolveColor_);
    glDeleteFramebuffers(1, &resolveFramebuffer_);
  }
}

// The cached GL state is valid only while this back end was the last on this thread to set it.
// Every public entry point calls Touch first. A change of user marks everything unknown, so later
// calls re-issue their GL commands.
void GlBackend::Touch() {
  if (gLastUser == this) return;
  gLastUser = this;
  enabled_.fill(-1);
  cached_ = Cached{};
  // ~0u is used as "no known program", so the next UseProgram always calls glUseProgram.
  program_ = ~0u;
}

void GlBackend::Enable(GLenum cap, bool on) {
  int& known = enabled_[SlotOf(cap)];
  // A cached -1 never equals 0 or 1, so an unknown capability is always set.
  if (known == static_cast<int>(on)) return;
  known = on;
  ++counters_.stateChanges;
  if (on) glEnable(cap);
  else glDisable(cap);
}

void GlBackend::UseProgram(GLuint program) {
  if (program_ == program) return;
  program_ = program;
  ++counters_.programChanges;
  glUseProgram(program);
}

void GlBackend::BindDrawTarget() {
  // Cheap enough to repeat: the window layer's presentation binds framebuffer 0.
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

// The colour arrives as 0xAARRGGBB. The red, green and blue bytes are scaled to 0..1 and alpha is
// forced to 1.
void GlBackend::Clear(const D3DRECT* rects, int count, DWORD flags, D3DCOLOR color, float z) {
  Touch();
  BindDrawTarget();
  Enable(GL_SCISSOR_TEST, true);
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    // glClear honours the colour mask, and ApplyFixedState may have narrowed it, so all channels
    // are reopened first. The depth mask below is reopened for the same reason.
    if (cached_.colorMask != 7) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      cached_.colorMask = 7;
    }
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, 1.0f);
  }
  if ((flags & D3DCLEAR_ZBUFFER) && depthBuffer_) {
    bits |= GL_DEPTH_BUFFER_BIT;
    if (cached_.depthMask != 1) {
      glDepthMask(GL_TRUE);
      cached_.depthMask = 1;
    }
    glClearDepthf(z);
  }
  // Nothing to clear, for example ZBUFFER alone on a target without depth.
  if (!bits) return;
  for (int i = 0; i < count; ++i) {
    const D3DRECT& r = rects[i];
    // The rectangle's corners become origin and size: {10, 20, 110, 70} gives x 10, y 20, width
    // 100, height 50. Rows are used as given because the target's first row is the picture's top.
    const GLint box[4] = {r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1};
    // Keeps the scissor cache in step, so ApplyFixedState restores the viewport scissor
    // afterwards.
    std::copy(box, box + 4, cached_.scissor);
    glScissor(box[0], box[1], box[2], box[3]);
    glClear(bits);
  }
}

// Each setting is compared with cached_, and only real changes reach GL and the stateChanges
// counter.
void GlBackend::ApplyFixedState(const PipelineState& s) {
  const D3DVIEWPORT8& vp = s.viewport;
  const GLint box[4] = {static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLint>(vp.Width),
                        static_cast<GLint>(vp.Height)};
  if (!std::equal(box, box + 4, cached_.viewport)) {
    std::copy(box, box + 4, cached_.viewport);
    glViewport(box[0], box[1], box[2], box[3]);
    ++counters_.stateChanges;
  }
  // Nothing is ever drawn outside the viewport.
  Enable(GL_SCISSOR_TEST, true);
  if (!std::equal(box, box + 4, cached_.scissor)) {
    std::copy(box, box + 4, cached_.scissor);
    glScissor(box[0], box[1], box[2], box[3]);
    ++counters_.stateChanges;
  }
  // Only a change of MinZ or MaxZ reissues the depth range.
  if (cached_.depthRange[0] != vp.MinZ || cached_.depthRange[1] != vp.MaxZ) {
    cached_.depthRange[0] = vp.MinZ, cached_.depthRange[1] = vp.MaxZ;
    glDepthRangef(vp.MinZ, vp.MaxZ);
    ++counters_.stateChanges;
  }

  // Any ZENABLE value but FALSE counts as on. Without a depth buffer the test is always off.
  const bool depthOn = s.rs(D3DRS_ZENABLE) != D3DZB_FALSE && depthBuffer_ != 0;
  Enable(GL_DEPTH_TEST, depthOn);
  // The function and write mask are only updated while testing. Their cached values carry over to
  // the next draw that tests.
  if (depthOn) {
    const GLenum func = CompareFunction(s.rs(D3DRS_ZFUNC));
    if (cached_.depthFunc != func) {
      cached_.depthFunc = func;
      glDepthFunc(func);
      ++counters_.stateChanges;
    }
    const int write = s.rs(D3DRS_ZWRITEENABLE) != FALSE;
    if (cached_.depthMask != write) {
      cached_.depthMask = write;
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      ++counters_.stateChanges;
    }
  }

  const DWORD cull = s.rs(D3DRS_CULLMODE);
  // D3DCULL_NONE and any other value turn culling off.
  const bool culling = cull == D3DCULL_CW || cull == D3DCULL_CCW;
  Enable(GL_CULL_FACE, culling);
  if (culling) {
    // D3DCULL_CW removes clockwise triangles. With GL_CCW as the front face these are GL's front
    // faces, so CW maps to GL_FRONT and CCW to GL_BACK.
    const GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    if (cached_.cullFace != face) {
      cached_.cullFace = face;
      glCullFace(face);
      ++counters_.stateChanges;
    }
  }

  const bool blending = s.rs(D3DRS_ALPHABLENDENABLE) != FALSE;
  Enable(GL_BLEND, blending);
  if (blending) {
    DWORD sf = s.rs(D3DRS_SRCBLEND), df = s.rs(D3DRS_DESTBLEND);
    // The BOTH modes set both factors from SRCBLEND and ignore DESTBLEND.
    if (sf == D3DBLEND_BOTHSRCALPHA) sf = D3DBLEND_SRCALPHA, df = D3DBLEND_INVSRCALPHA;
    if (sf == D3DBLEND_BOTHINVSRCALPHA) sf = D3DBLEND_INVSRCALPHA, df = D3DBLEND_SRCALPHA;
    const GLenum src = BlendFactor(sf), dst = BlendFactor(df);
    if (cached_.blendSrc != src || cached_.blendDst != dst) {
      cached_.blendSrc = src, cached_.blendDst = dst;
      glBlendFunc(src, dst);
      ++counters_.stateChanges;
    }
    const GLenum equation = BlendEquation(s.rs(D3DRS_BLENDOP));
    if (cached_.blendEquation != equation) {
      cached_.blendEquation = equation;
      glBlendEquation(equation);
      ++counters_.stateChanges;
    }
  }

  // Bits 0 to 2 of COLORWRITEENABLE enable red, green and blue; the alpha bit is dropped by the &
  // 7.
  const int mask = static_cast<int>(s.rs(D3DRS_COLORWRITEENABLE) & 7u);
  if (cached_.colorMask != mask) {
    cached_.colorMask = mask;
    // The target's alpha is never read (destination-alpha factors are constants), so it is
    // written freely: a driver keeps its fast path for whole pixels.
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, GL_TRUE);
    ++counters_.stateChanges;
  }
}

// Uniform locations below 0 mark uniforms the program lacks, and those are skipped. Must run after
// UseProgram, because glUniform writes to the program in use.
void GlBackend::SetUniforms(const FixedFunctionProgram& p, const PipelineState& s) {
  // The D3D matrices pass their 16 floats in memory order starting at _11, untransposed.
  const D3DMATRIX worldView = MultiplyMatrices(s.world, s.view);
  glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView._11);
  glUniformMatrix4fv(p.projection, 1, GL_FALSE, &s.projection._11);
  const D3DMATRIX n = NormalMatrix(worldView);
  // The upper-left 3x3 of the normal matrix, row by row.
  const float normal3[9] = {n._11, n._12, n._13, n._21, n._22, n._23, n._31, n._32, n._33};
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal3);
  // Reciprocal viewport size: a 640x480 viewport gives 0.0015625 and about 0.0020833.
  glUniform2f(p.pixelOffset, 1.0f / static_cast<float>(s.viewport.Width),
              1.0f / static_cast<float>(s.viewport.Height));
  if (p.textureMatrix >= 0) glUniformMatrix4fv(p.textureMatrix, 1, GL_FALSE, &s.texture0._11);

  if (p.materialDiffuse >= 0) {
    const D3DMATERIAL8& m = s.material;
    // The ambient state is a D3DCOLOR; its red, green and blue bytes become 0..1 and its alpha is
    // ignored.
    const DWORD ambient = s.rs(D3DRS_AMBIENT);
    glUniform3f(p.globalAmbient, ((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                (ambient & 0xFF) / 255.0f);
    glUniform3f(p.materialEmissive, m.Emissive.r, m.Emissive.g, m.Emissive.b);
    glUniform3f(p.materialAmbient, m.Ambient.r, m.Ambient.g, m.Ambient.b);
    glUniform4f(p.materialDiffuse, m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
    if (p.materialSpecular >= 0) glUniform3f(p.materialSpecular, m.Specular.r, m.Specular.g, m.Specular.b);
    if (p.materialPower >= 0) glUniform1f(p.materialPower, m.Power);
    // Enabled lights fill the program's light slots in index order. For example, with lights 0 and
    // 3 enabled they take slots 0 and 1.
    int slot = 0;
    for (int i = 0; i < kMaxLights; ++i) {
      if (!s.lightEnabled[i]) continue;
      const D3DLIGHT8& l = s.lights[i];
      const LightLocations& at = p.lights[slot++];
      // Camera space as the reference works it out.
      const D3DMATRIX& v = s.view;
      const float px = l.Position.x, py = l.Position.y, pz = l.Position.z;
      // The position is a row vector times the view matrix, with the translation row _41 to _43
      // added.
      glUniform3f(at.position, px * v._11 + py * v._21 + pz * v._31 + v._41,
                  px * v._12 + py * v._22 + pz * v._32 + v._42, px * v._13 + py * v._23 + pz * v._33 + v._43);
      const float dx = l.Direction.x, dy = l.Direction.y, dz = l.Direction.z;
      // Directions ignore translation. A zero or non-finite length gives a zero vector instead of
      // a division by zero.
      float d[3] = {dx * v._11 + dy * v._21 + dz * v._31, dx * v._12 + dy * v._22 + dz * v._32,
                    dx * v._13 + dy * v._23 + dz * v._33};
      const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const float inv = len > 0.0f && std::isfinite(len) ? 1.0f / len : 0.0f;
      glUniform3f(at.direction, d[0] * inv, d[1] * inv, d[2] * inv);
      glUniform3f(at.diffuse, l.Diffuse.r, l.Diffuse.g, l.Diffuse.b);
      glUniform3f(at.ambient, l.Ambient.r, l.Ambient.g, l.Ambient.b);
      if (at.specular >= 0) glUniform3f(at.specular, l.Specular.r, l.Specular.g, l.Specular.b);
      glUniform1f(at.range, l.Range);
      glUniform3f(at.attenuation, l.Attenuation0, l.Attenuation1, l.Attenuation2);
      // Theta and Phi are full cone angles, so the shader gets the cosines of their halves. For
      // example, Theta π/2 gives cos(π/4) ≈ 0.7071.
      glUniform1f(at.cosTheta, std::cos(l.Theta * 0.5f));
      glUniform1f(at.cosPhi, std::cos(l.Phi * 0.5f));
      glUniform1f(at.falloff, l.Falloff);
    }
  }
  if (p.textureFactor >= 0) {
    const Rgba f = UnpackColor(s.rs(D3DRS_TEXTUREFACTOR));
    glUniform4f(p.textureFactor, f.r, f.g, f.b, f.a);
  }
  if (p.fogParams >= 0) {
    const Rgba c = UnpackColor(s.rs(D3DRS_FOGCOLOR));
    glUniform4f(p.fogColor, c.r, c.g, c.b, 1.0f);
    // These render states hold float bit patterns in DWORDs; bit_cast recovers them, so 0x3F800000
    // becomes 1.0.
    glUniform3f(p.fogParams, std::bit_cast<float>(s.rs(D3DRS_FOGSTART)), std::bit_cast<float>(s.rs(D3DRS_FOGEND)),
                std::bit_cast<float>(s.rs(D3DRS_FOGDENSITY)));
  }
  // The reference is the low byte as a float on the 0..255 scale, not normalised.
  if (p.alphaRef >= 0) glUniform1f(p.alphaRef, static_cast<float>(s.rs(D3DRS_ALPHAREF) & 0xFF));
}

void GlBackend::BindTexture(const TextureImpl* texture, const PipelineState& s) {
  // Textures with no GL copy (never uploaded, or with empty texels) are not bound.
  auto* t = texture ? dynamic_cast<GlTexture*>(texture->backendTexture()) : nullptr;
  if (!t) return;
  if (cached_.texture != t->name) {
    cached_.texture = t->name;
    glBindTexture(GL_TEXTURE_2D, t->name);
    ++counters_.stateChanges;
  }
  // Both filters sample the top level, as the reference does; the magnification filter
  // decides.
  const GLint filter = s.tss(D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  const GLint wrapS = AddressMode(s.tss(D3DTSS_ADDRESSU)), wrapT = AddressMode(s.tss(D3DTSS_ADDRESSV));
  // Sampler settings belong to the texture object, so they are cached on it and set after its
  // bind.
  if (t->filter != filter) {
    t->filter = filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    ++counters_.stateChanges;
  }
  if (t->wrapS != wrapS) {
    t->wrapS = wrapS;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    ++counters_.stateChanges;
  }
  if (t->wrapT != wrapT) {
    t->wrapT = wrapT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    ++counters_.stateChanges;
  }
}

// Uploads a texture's sampled texels. An existing GL texture is reused only when this back end
// made it and the size is unchanged; otherwise a fresh one is attached.
void GlBackend::TextureChanged(TextureImpl& texture) {
  Touch();
  const RasterTexture& texels = texture.sampled();
  // Empty texels upload nothing, and the texture keeps whatever GL copy it had.
  if (texels.width <= 0 || texels.height <= 0) return;
  auto* t = dynamic_cast<GlTexture*>(texture.backendTexture());
  const bool reuse = t && t->OwnedBy(textureOwner_) && t->width == texels.width && t->height == texels.height;
  if (!reuse) {
    auto fresh = std::make_unique<GlTexture>(textureOwner_, texels.width, texels.height);
    t = fresh.get();
    texture.SetBackendTexture(std::move(fresh));
  }
  glBindTexture(GL_TEXTURE_2D, t->name);
  // The bind above changed the texture unit, so the cache follows it.
  cached_.texture = t->name;
  // 0xAARRGGBB in memory is B, G, R, A: the shader swizzles them back.
  if (reuse) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texels.width, texels.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.texels.data());
  } else {
    // With only level 0 present, a MAX_LEVEL of 0 keeps the texture complete without mipmaps. Wrap
    // and filter are left to BindTexture, since the new object's fields are 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texels.width, texels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.texels.data());
  }
  // Each texel counts as 4 bytes, so a 256x256 upload adds 262,144.
  counters_.bytesUploaded += texels.texels.size() * 4;
  if (counters_.frames > 0) counters_.bytesUploadedAfterFirstFrame += texels.texels.size() * 4;
}

// Uploads only the span of vertices the valid triangles use and rebases their indices onto it. For
// example, triangles (100,101,102) and (101,103,102) out of 200 vertices upload vertices 100 to
// 103 and write indices 0,1,2,1,3,2.
bool GlBackend::Stream(const D3DMeshVertex* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
                       std::uint32_t triangleCount, GLsizei& indexCount, GLintptr& indexOffset) {
  // Triangles with an index out of range are dropped, as the rasterizers drop them.
  std::uint32_t lowest = vertexCount, highest = 0;
  // The bound is computed in 64 bits because triangleCount * 3 overflows 32 bits above
  // 1,431,655,765 triangles.
  for (std::uint64_t i = 0; i < std::uint64_t{triangleCount} * 3; i += 3) {
    const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    lowest = std::min({lowest, a, b, c});
    highest = std::max({highest, a, b, c});
  }
  // No valid triangle (or none at all): nothing is streamed and the draw is skipped.
  if (lowest > highest) return false;
  const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(highest - lowest + 1) * sizeof(D3DMeshVertex);
  // Room is reserved for every triangle, including those dropped below, so the index write can
  // never run past it.
  const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(triangleCount) * 3 * sizeof(std::uint32_t);

  // A ring that is full is orphaned: the driver hands out fresh storage while the GPU still
  // reads the old, so writing never waits.
  auto reserve = [](GLenum binding, GLsizeiptr bytes, GLsizeiptr& size, GLsizeiptr& used) {
    // A request larger than the ring grows it to max(bytes, 2 * size) and marks it full, forcing
    // reallocation at the new size. For example, a 5 MiB draw on a 4 MiB ring gives an 8 MiB ring
    // and offset 0.
    if (bytes > size) size = std::max(bytes, 2 * size), used = size;
    if (used + bytes > size) {
      glBufferData(binding, size, nullptr, GL_STREAM_DRAW);
      used = 0;
    }
    const GLintptr at = used;
    // Each reservation is rounded up to 16 bytes, so a 100-byte write advances the ring by 112 and
    // every offset stays a multiple of 16.
    used += (bytes + 15) & ~GLsizeiptr{15};
    return at;
  };
  // glBufferData and mapping act on the buffer bound here, so the vertex ring is bound before
  // reserving.
  glBindBuffer(GL_ARRAY_BUFFER, vertexRing_);
  const GLintptr vertexAt = reserve(GL_ARRAY_BUFFER, vertexBytes, vertexRingSize_, vertexRingUsed_);
  void* vertexTarget = BeginStreamWrite(GL_ARRAY_BUFFER, vertexAt, vertexBytes);
  // A failed map leaves the draw undrawn; the reserved range is simply skipped.
  if (!vertexTarget) return false;
  std::memcpy(vertexTarget, vertices + lowest, static_cast<std::size_t>(vertexBytes));
  EndStreamWrite(GL_ARRAY_BUFFER, vertexAt, vertexBytes);

  // The index ring is not rebound. Its element binding lives in the vertex array, which
  // DrawTriangles binds before calling Stream.
  const GLintptr indexAt = reserve(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indexRingSize_, indexRingUsed_);
  auto* out = static_cast<std::uint32_t*>(BeginStreamWrite(GL_ELEMENT_ARRAY_BUFFER, indexAt, indexBytes));
  if (!out) return false;
  std::uint32_t written = 0;
  for (std::uint64_t i = 0; i < std::uint64_t{triangleCount} * 3; i += 3) {
    const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    out[written] = a - lowest, out[written + 1] = b - lowest, out[written + 2] = c - lowest;
    written += 3;
  }
  EndStreamWrite(GL_ELEMENT_ARRAY_BUFFER, indexAt, indexBytes);

  const auto stride = static_cast<GLsizei>(sizeof(D3DMeshVertex));
  // The pointers are byte offsets into the bound vertex ring, at 0, 12 and 24 bytes into each
  // D3DMeshVertex.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(vertexAt));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(vertexAt + 12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(vertexAt + 24));
  // Only the indices actually written are counted.
  counters_.bytesStreamed += static_cast<std::uint64_t>(vertexBytes) + written * 4u;
  indexCount = static_cast<GLsizei>(written);
  indexOffset = indexAt;
  return true;
}

// The order matters. The shader is compiled first, then the target and vertex array are bound,
// because Stream relies on the vertex array's element binding. Next come the program, fixed state,
// uniforms (which need the program in use) and the texture.
void GlBackend::DrawTriangles(const PipelineState& state, const TextureImpl* texture,
                              const D3DMeshVertex* vertices, std::uint32_t vertexCount,
                              const std::uint32_t* indices, std::uint32_t triangleCount) {
  Touch();
  // A texture without a GL copy draws with an untextured shader key.
  const bool hasTexture = texture && texture->backendTexture();
  const int compilesBefore = shaders_.compiles();
  std::string error;
  const FixedFunctionProgram* program = shaders_.Get(MakeShaderKey(state, hasTexture), error);
  // A change in the cache's compile count is how a compile during Get is detected.
  if (shaders_.compiles() != compilesBefore) {
    ++counters_.shaderCompiles;
    if (counters_.frames > 0) ++counters_.shaderCompilesAfterFirstFrame;
    program_ = ~0u;  // compiling leaves no program in use
  }
  if (!program) {
    // Static: the failure is reported once per process, whichever back end hits it.
    static bool told = false;
    if (!told) std::fprintf(stderr, "GPU back end: a shader did not compile (nothing drawn): %s\n", error.c_str());
    told = true;
    return;
  }
  BindDrawTarget();
  glBindVertexArray(vertexArray_);
  GLsizei indexCount = 0;
  GLintptr indexOffset = 0;
  if (!Stream(vertices, vertexCount, indices, triangleCount, indexCount, indexOffset)) return;
  UseProgram(program->program);
  ApplyFixedState(state);
  SetUniforms(*program, state);
  if (hasTexture) BindTexture(texture, state);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, reinterpret_cast<const void*>(indexOffset));
  ++counters_.draws;
}

// Resolves the whole frame sample-for-pixel. Blits are scissored, so the scissor test is switched
// off first. The read and draw bindings are left changed, so callers rebind.
void GlBackend::ResolveInto(GLuint framebuffer) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  Enable(GL_SCISSOR_TEST, false);
  glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, target_.width, target_.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlBackend::Present(HWND window, const RECT* src, const RECT* dst, bool fullScreen) {
  // Frames are counted before presenting, so compiles and uploads from here on count as after the
  // first frame.
  ++counters_.frames;
  // The present callback receives this back end. Without one, the frame's commands are only
  // flushed.
  if (options_.present) options_.present(*this, window, src, dst, fullScreen);
  else glFlush();  // offscreen: the frame's commands go to the driver at its end
}

void GlBackend::BlitToDefaultFramebuffer(const RECT* src, int x, int y, int width, int height,
                                         int drawableHeight) {
  Touch();
  GLuint from = drawFramebuffer_;
  // A multisampled target cannot be blitted at another size, so it is resolved first.
  if (samples_ > 1) {
    ResolveInto(resolveFramebuffer_);
    from = resolveFramebuffer_;
  }
  const RECT all{0, 0, target_.width, target_.height};
  const RECT& s = src ? *src : all;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  Enable(GL_SCISSOR_TEST, false);
  // The target's first row is the picture's top; the window's first row is its bottom.
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, x, drawableHeight - y, x + width,
                    drawableHeight - y - height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

// Produces 0x00RRGGBB per pixel, in the row order GL returned. 8-bit targets pack directly, so
// bytes 255,128,0 give 0x00FF8000.
void GlBackend::ConvertPixels(const std::uint8_t* rgba, std::vector<std::uint32_t>& pixels) const {
  const std::size_t count = static_cast<std::size_t>(target_.width) * target_.height;
  pixels.resize(count);
  const ChannelBits bits = TargetChannelBits(target_.colorFormat);
  const bool full = bits.r == 8 && bits.g == 8 && bits.b == 8;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = rgba + 4 * i;
    if (full) {
      pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    } else {
      // A 16-bit target reads back as the software path reads one: bits replicated.
      pixels[i] = QuantizeColor(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bits);
    }
  }
}

// With a pack buffer, glReadPixels writes into it at offset 0 without waiting, and `pixels` is
// left untouched. With 0, it reads into memory at once and converts. Either way the draw target is
// bound again afterwards.
void GlBackend::ReadPixelsNow(std::vector<std::uint32_t>& pixels, GLuint packBuffer) {
  Touch();
  GLuint from = drawFramebuffer_;
  if (samples_ > 1) {
    ResolveInto(resolveFramebuffer_);
    from = resolveFramebuffer_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
  if (packBuffer) {
    glReadPixels(0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  } else {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(target_.width) * target_.height * 4);
    glReadPixels(0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ConvertPixels(rgba.data(), pixels);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  BindDrawTarget();
}

// The synchronous path: no pack buffer, so `pixels` is filled before returning.
void GlBackend::ReadBack(std::vector<std::uint32_t>& pixels) { ReadPixelsNow(pixels, 0); }

// The two pack buffers form a ring: packNext_ is the buffer to write next, and packPending_ (0 to
// 2) counts frames written but not taken.
void GlBackend::StartReadBack() {
  // With both buffers pending, the one at packNext_ is the oldest. Its fence is dropped and its
  // frame is overwritten unread.
  if (packPending_ == 2) {  // both buffers still hold frames nobody took: the oldest goes
    const int oldest = packNext_;
    glDeleteSync(packFences_[oldest]);
    packFences_[oldest] = nullptr;
    --packPending_;
  }
  std::vector<std::uint32_t> unused;
  ReadPixelsNow(unused, packBuffers_[packNext_]);
  // The fence marks the point after which the copy into this buffer is complete.
  packFences_[packNext_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  packNext_ ^= 1;
  ++packPending_;
}

bool GlBackend::FinishReadBack(std::vector<std::uint32_t>& pixels) {
  if (packPending_ == 0) return false;
  // The oldest pending buffer: packNext_ 0 with 2 pending gives 0, and packNext_ 0 with 1 pending
  // gives 1, the buffer written last.
  const int oldest = (packNext_ + 2 - packPending_) % 2;
  // The flush bit sends the fence to the GPU, so waiting on it can end.
  glClientWaitSync(packFences_[oldest], GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNanoseconds);
  glDeleteSync(packFences_[oldest]);
  packFences_[oldest] = nullptr;
  --packPending_;
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(target_.width) * target_.height * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffers_[oldest]);
#if defined(__EMSCRIPTEN__)
  // WebGL 2 cannot map buffers; it copies them out instead.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(bytes));
  glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, bytes, rgba.data());
  const void* mapped = rgba.data();
  ConvertPixels(rgba.data(), pixels);
#else
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
  if (mapped) ConvertPixels(static_cast<const std::uint8_t*>(mapped), pixels);
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
#endif
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Natively, false means mapping failed and `pixels` was left as it was.
  return mapped != nullptr;
}

// Compiles each key through the cache and stops at the first failure with its error. Compiles are
// counted, but not as after the first frame.
bool GlBackend::Precompile(const std::vector<ShaderKey>& keys, std::string& error) {
  Touch();
  for (const ShaderKey& key : keys) {
    const int before = shaders_.compiles();
    if (!shaders_.Get(key, error)) return false;
    counters_.shaderCompiles += static_cast<std::uint64_t>(shaders_.compiles() - before);
  }
  // Compiling may change the program in use, so the next UseProgram is forced to call GL.
  program_ = ~0u;
  return true;
}
