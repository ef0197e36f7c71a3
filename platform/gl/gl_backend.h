// The GPU back end: the device's clears, draws, presents and read-backs through OpenGL 3.3
// core (using only what OpenGL ES 3.0 also has), with the reference rasterizer's
// semantics: fixed-function shaders specialised per state (shader_cache.h), textures
// uploaded once when made or unlocked, vertices streamed into a ring buffer without
// waiting for the GPU, and a multisampled target resolved by a blit.
// Depends on render_backend.h (the seam), shader_cache.h and gl_api.h.
//
// How a window layer plugs in: make a GL 3.3 core context (SDL's window context), make it
// current, and register a factory with D3DSetGpuBackendFactory that calls
// GlBackend::Create on it with a BackendTarget of the size to draw at (any size at least
// the device's; the device scales viewports and rectangles by target / caller's size, so
// 1440x1080 for a 640x480 show is a factor of 2.25) and a `present` callback. The callback
// runs at every Present: it calls BlitToDefaultFramebuffer with the destination rectangle
// in the window and then swaps. Everything must happen on the thread where the context
// is current. Offscreen contexts for capture, replay and tests: egl_offscreen.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/render_backend.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/shader_cache.h"

class GlBackend;

struct GlBackendOptions {
  int msaa = 1;  // samples per pixel; 1: none (more than the driver offers: its most)
  // What Present does after the picture is finished; null: nothing more.
  std::function<void(GlBackend& backend, HWND window, const RECT* src, const RECT* dst, bool fullScreen)>
      present;
  // Kept alive as long as the back end (the context's owner, for example).
  std::shared_ptr<void> keepAlive;
};

// What the back end did since it was made, for measurements.
struct GlCounters {
  std::uint64_t draws = 0;
  std::uint64_t programChanges = 0;
  std::uint64_t stateChanges = 0;   // GL state calls made (redundant ones are skipped)
  std::uint64_t bytesStreamed = 0;  // vertices and indices
  std::uint64_t bytesUploaded = 0;  // texels
  std::uint64_t shaderCompiles = 0;
};

class GlBackend final : public RenderBackend {
 public:
  // On the context current on this thread. Null with `error` when the context lacks
  // what the back end needs or the target cannot be made.
  static std::unique_ptr<GlBackend> Create(const BackendTarget& target, const GlBackendOptions& options,
                                           std::string& error);
  ~GlBackend() override;

  const BackendTarget& target() const override { return target_; }
  void Clear(const D3DRECT* rects, int count, DWORD flags, D3DCOLOR color, float z) override;
  void DrawTriangles(const PipelineState& state, const TextureImpl* texture, const D3DMeshVertex* vertices,
                     std::uint32_t vertexCount, const std::uint32_t* indices,
                     std::uint32_t triangleCount) override;
  void Present(HWND window, const RECT* src, const RECT* dst, bool fullScreen) override;
  void ReadBack(std::vector<std::uint32_t>& pixels) override;
  void TextureChanged(TextureImpl& texture) override;

  // Draws the picture (`src` in target pixels; null: all of it) into the rectangle x, y,
  // width, height (from the top left) of the default framebuffer, `drawableHeight` pixels
  // high, linearly filtered.
  void BlitToDefaultFramebuffer(const RECT* src, int x, int y, int width, int height, int drawableHeight);

  // Read-back in two steps through two pixel-pack buffers, so that the GPU can draw the
  // next frame while the last one is being encoded: StartReadBack after a frame, and
  // FinishReadBack for the oldest started frame (false when none is pending).
  void StartReadBack() override;
  bool FinishReadBack(std::vector<std::uint32_t>& pixels) override;

  // Compiles the programs of `keys` now (while a loading picture shows); false with
  // `error` if one does not compile.
  bool Precompile(const std::vector<ShaderKey>& keys, std::string& error);
  std::vector<ShaderKey> CompiledKeys() const { return shaders_.Keys(); }
  const GlCounters& counters() const { return counters_; }
  int samples() const { return samples_; }

 private:
  GlBackend(const BackendTarget& target, const GlBackendOptions& options, GlslDialect dialect);
  bool MakeTargets(std::string& error);
  void BindDrawTarget();
  void ResolveInto(GLuint framebuffer);
  void ReadPixelsNow(std::vector<std::uint32_t>& pixels, GLuint packBuffer);
  void ConvertPixels(const std::uint8_t* rgba, std::vector<std::uint32_t>& pixels) const;
  void ApplyFixedState(const PipelineState& state);
  void SetUniforms(const FixedFunctionProgram& p, const PipelineState& state);
  bool Stream(const D3DMeshVertex* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
              std::uint32_t triangleCount, GLsizei& indexCount, GLintptr& indexOffset);
  void BindTexture(const TextureImpl* texture, const PipelineState& state);

  // Forgets the cached GL state when another back end used the context since this one.
  void Touch();
  // Redundant-state filters: each returns after changing nothing when the value is set.
  void Enable(GLenum cap, bool on);
  void UseProgram(GLuint program);

  BackendTarget target_;
  GlBackendOptions options_;
  ShaderCache shaders_;
  int samples_ = 1;
  GLuint drawFramebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  GLuint resolveFramebuffer_ = 0, resolveColor_ = 0;  // with multisampling only
  GLuint vertexArray_ = 0, vertexRing_ = 0, indexRing_ = 0;
  GLsizeiptr vertexRingSize_ = 0, indexRingSize_ = 0, vertexRingUsed_ = 0, indexRingUsed_ = 0;
  std::array<GLuint, 2> packBuffers_{};
  std::array<GLsync, 2> packFences_{};
  int packNext_ = 0, packPending_ = 0;
  std::vector<std::uint32_t> indexScratch_;
  std::shared_ptr<int> textureOwner_;  // textures of this back end check it is still alive

  // The GL state as last set, so that unchanged state costs no call.
  GLuint program_ = ~0u;
  std::array<int, 8> enabled_;  // blend, cull, depth test, scissor: -1 unknown
  struct Cached {
    GLint viewport[4] = {-1, -1, -1, -1};
    GLint scissor[4] = {-1, -1, -1, -1};
    float depthRange[2] = {-1, -1};
    GLenum depthFunc = 0, cullFace = 0, blendEquation = 0;
    GLenum blendSrc = 0, blendDst = 0;
    int depthMask = -1;
    int colorMask = -1;
    GLuint texture = ~0u;
  } cached_;
  GlCounters counters_;
};
