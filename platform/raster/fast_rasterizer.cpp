// Binning, threading, span computation and the choice between the span shaders and the
// scalar pixel pipeline. Depends on fast_rasterizer.h.
#include "platform/raster/fast_rasterizer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/raster/pixel_pipeline.h"
#include "platform/raster/span_kernel.h"
#include "platform/raster/triangle_setup.h"

namespace {

constexpr int kBandRows = 16;
// Below this many bounding-box pixels a draw is not worth waking another thread for.
constexpr long kParallelPixels = 8192;
// Below this many triangles their setup, or vertices their shading, is not worth waking
// another thread for.
constexpr std::uint32_t kParallelTriangles = 256;
constexpr std::uint32_t kParallelVertices = 512;

// Where part `part` of `parts` equal runs of `count` items starts.
std::uint32_t Share(std::uint32_t count, int part, int parts) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * static_cast<std::uint32_t>(part) /
                                    static_cast<std::uint32_t>(parts));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

const float* ByteToFloat() {
  static const auto table = [] {
    std::vector<float> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
  }();
  return table.data();
}

// Runs `job(thread)` on the calling thread and on each worker, returning when all are done.
// A draw hands work over twice, often hundreds of times a frame: both sides spin for a
// short while before they sleep, so that the hand-over rarely waits for the scheduler.
class WorkerPool {
 public:
  explicit WorkerPool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Loop(i + 1); });
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int size() const { return static_cast<int>(threads_.size()) + 1; }

  // `job` is any callable taking the thread's index; it is called through a plain function
  // pointer, so that handing a draw's lambdas over allocates nothing.
  template <class Job>
  void Run(const Job& job) {
    job_ = &job;
    call_ = [](const void* j, int index) { (*static_cast<const Job*>(j))(index); };
    pending_.store(static_cast<int>(threads_.size()));
    {
      std::lock_guard lock(mutex_);
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    job(0);
    for (int spin = 0; pending_.load() != 0; ++spin) {
      if (spin < kSpins) {
        Pause();
        continue;
      }
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] { return pending_.load() == 0; });
    }
  }

 private:
  // About 50 microseconds of polling before a thread sleeps.
  static constexpr int kSpins = 1000;
  // A hint to the processor that this is a spin-wait loop, where it has one.
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  void Loop(int index) {
    unsigned seen = 0;
    for (;;) {
      for (int spin = 0; generation_.load() == seen && !stop_.load(); ++spin) {
        if (spin < kSpins) {
          Pause();
          continue;
        }
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_.load() || generation_.load() != seen; });
      }
      if (stop_.load()) return;
      seen = generation_.load();
      call_(job_, index);
      if (pending_.fetch_sub(1) == 1) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Both written before the generation changes.
  const void* job_ = nullptr;
  void (*call_)(const void*, int) = nullptr;
  std::atomic<int> pending_{0};
  std::atomic<unsigned> generation_{0};
  std::atomic<bool> stop_{false};
};

// Fills the kernel's parameters; false when the state needs the scalar pipeline.
bool KernelParams(const PipelineState& s, const Framebuffer& fb, SpanParams& p) {
  if (s.rs(D3DRS_ALPHATESTENABLE) || s.rs(D3DRS_SPECULARENABLE)) return false;
  if (s.rs(D3DRS_ALPHABLENDENABLE) &&
      !(s.rs(D3DRS_SRCBLEND) == D3DBLEND_ONE && s.rs(D3DRS_DESTBLEND) == D3DBLEND_ONE &&
        s.rs(D3DRS_BLENDOP) == D3DBLENDOP_ADD))
    return false;
  const DWORD op = s.tss(D3DTSS_COLOROP), arg1 = s.tss(D3DTSS_COLORARG1), arg2 = s.tss(D3DTSS_COLORARG2);
  switch (op) {
    case D3DTOP_MODULATE: p.colorOp = kSpanModulate; break;
    case D3DTOP_SELECTARG1: p.colorOp = kSpanSelectArg1; break;
    case D3DTOP_SELECTARG2: p.colorOp = kSpanSelectArg2; break;
    case D3DTOP_ADD: p.colorOp = kSpanAdd; break;
    case D3DTOP_BLENDFACTORALPHA: p.colorOp = kSpanBlendFactorAlpha; break;
    default: return false;
  }
  if (arg1 != D3DTA_TEXTURE) return false;
  const DWORD source = arg2 & D3DTA_SELECTMASK;
  if ((arg2 & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT)) != 0) return false;
  if (source != D3DTA_DIFFUSE && source != D3DTA_CURRENT && source != D3DTA_TFACTOR) return false;
  p.arg2IsFactor = source == D3DTA_TFACTOR;
  p.arg2Complement = (arg2 & D3DTA_COMPLEMENT) != 0;
  const float* b2f = ByteToFloat();
  const DWORD tf = s.rs(D3DRS_TEXTUREFACTOR);
  p.factor[0] = b2f[(tf >> 16) & 0xFF], p.factor[1] = b2f[(tf >> 8) & 0xFF], p.factor[2] = b2f[tf & 0xFF];
  p.factorAlpha = b2f[tf >> 24];

  const RasterTexture* tex = s.texture;
  p.texels = tex && tex->width > 0 && tex->height > 0 ? tex->texels.data() : nullptr;
  p.texWidth = tex ? tex->width : 0;
  p.texHeight = tex ? tex->height : 0;
  p.texLinear = s.tss(D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR;
  if (p.texels && (s.tss(D3DTSS_ADDRESSU) != D3DTADDRESS_WRAP || s.tss(D3DTSS_ADDRESSV) != D3DTADDRESS_WRAP))
    return false;

  const PixelSetup setup = MakePixelSetup(s, fb);
  p.fog = setup.fogOn;
  if (p.fog) {
    const DWORD mode = s.rs(D3DRS_FOGTABLEMODE);
    if (mode == D3DFOG_NONE) p.fog = 0;  // fog enabled without a table mode changes nothing here
    else if (mode != D3DFOG_LINEAR) return false;
  }
  p.fogUsesW = setup.wFog;
  p.fogStart = std::bit_cast<float>(s.rs(D3DRS_FOGSTART));
  p.fogEnd = std::bit_cast<float>(s.rs(D3DRS_FOGEND));
  p.fogColor[0] = setup.fogColor.r, p.fogColor[1] = setup.fogColor.g, p.fogColor[2] = setup.fogColor.b;
  p.depthTest = setup.depthOn;
  p.depthFunc = s.rs(D3DRS_ZFUNC);
  p.depthWrite = setup.depthWrite;
  p.depthSteps = setup.depthSteps;
  p.minZ = s.viewport.MinZ;
  p.maxZ = s.viewport.MaxZ;
  p.blendAdd = s.rs(D3DRS_ALPHABLENDENABLE) != FALSE;
  p.bits[0] = setup.bits.r, p.bits[1] = setup.bits.g, p.bits[2] = setup.bits.b;
  p.keepMask = 0;
  if (!(setup.writeMask & 1u)) p.keepMask |= 0xFF0000u;
  if (!(setup.writeMask & 2u)) p.keepMask |= 0x00FF00u;
  if (!(setup.writeMask & 4u)) p.keepMask |= 0x0000FFu;
  return true;
}

SpanTriangle KernelTriangle(const ScreenTriangle& t) {
  auto plane = [](const AttributePlane& a) { return KernelPlane{a.base, a.ddx, a.ddy}; };
  return SpanTriangle{plane(t.rhw), plane(t.z),
                      {plane(t.diffuse[0]), plane(t.diffuse[1]), plane(t.diffuse[2])},
                      {plane(t.tex[0]), plane(t.tex[1])}, t.x0, t.y0};
}

using SpanShaderSelector = SpanShader (*)(const SpanParams&);

// The span shaders this build has for its target; on x86-64 the 8-lane ones when allowed
// and the processor has AVX2.
SpanShaderSelector SpanShaders(bool widest) {
#if KELVARIN_SIMD_X86_64
  return widest && __builtin_cpu_supports("avx2") ? SelectSpanShaderAvx2 : SelectSpanShaderSse2;
#elif KELVARIN_SIMD_AARCH64
  (void)widest;
  return SelectSpanShaderNeon;
#else
  (void)widest;
  return SelectSpanShaderPlain;
#endif
}

class FastRasterizer final : public Rasterizer {
 public:
  FastRasterizer(int threads, bool widest) : pool_(std::max(0, threads - 1)), selectShader_(SpanShaders(widest)) {}

  void DrawTriangles(const PipelineState& state, const D3DMeshVertex* vertices,
                     std::uint32_t vertexCount, const std::uint32_t* indices,
                     std::uint32_t triangleCount, Framebuffer& target) override {
    SpanParams params{};
    const bool kernel = KernelParams(state, target, params);
    const SpanShader shadeSpans = kernel ? selectShader_(params) : nullptr;
    const PixelSetup setup = MakePixelSetup(state, target);

    // Vertices, then the triangles' setup: large draws split both between the threads, each
    // taking a contiguous run of triangles so that their order is kept.
    const std::vector<std::uint32_t>* used = UsedVertices(indices, triangleCount, vertexCount);
    const std::uint32_t toShade = used ? static_cast<std::uint32_t>(used->size()) : vertexCount;
    shaded_.resize(vertexCount);
    projected_.resize(vertexCount);
    const int vertexParts = pool_.size() > 1 && toShade >= kParallelVertices ? pool_.size() : 1;
    const auto shadePart = [&](int part) {
      const std::uint32_t first = Share(toShade, part, vertexParts), last = Share(toShade, part + 1, vertexParts);
      ShadeVertexRange(state, vertices, shaded_.data(), used, first, last);
      ProjectVertexRange(state, shaded_.data(), projected_.data(), used, first, last);
    };
    if (vertexParts > 1) pool_.Run(shadePart);
    else shadePart(0);
    const int parts = pool_.size() > 1 && triangleCount >= kParallelTriangles ? pool_.size() : 1;
    parts_.resize(static_cast<std::size_t>(pool_.size()));
    const auto setupPart = [&](int part) {
      const std::uint32_t first = Share(triangleCount, part, parts), last = Share(triangleCount, part + 1, parts);
      Part& p = parts_[static_cast<std::size_t>(part)];
      p.triangles.clear();
      SetupProjectedTriangleRange(state, shaded_, projected_.data(), vertexCount, indices, first, last - first,
                                  p.triangles);
      p.kernelTriangles.resize(kernel ? p.triangles.size() : 0);
      for (std::size_t i = 0; i < p.kernelTriangles.size(); ++i) p.kernelTriangles[i] = KernelTriangle(p.triangles[i]);
    };
    if (parts > 1) pool_.Run(setupPart);
    else setupPart(0);

    // Bin the triangles by band, keeping their order inside each band.
    const int bands = (target.height + kBandRows - 1) / kBandRows;
    bins_.resize(static_cast<std::size_t>(bands));
    for (auto& bin : bins_) bin.clear();
    long pixels = 0;
    for (int part = 0; part < parts; ++part) {
      const Part& p = parts_[static_cast<std::size_t>(part)];
      for (std::size_t i = 0; i < p.triangles.size(); ++i) {
        const ScreenTriangle& t = p.triangles[i];
        const Binned entry{&t, kernel ? &p.kernelTriangles[i] : nullptr};
        for (int b = t.minY / kBandRows; b <= t.maxY / kBandRows; ++b) bins_[static_cast<std::size_t>(b)].push_back(entry);
        pixels += static_cast<long>(t.maxX - t.minX + 1) * (t.maxY - t.minY + 1);
      }
    }
    if (pixels == 0) return;

    float* depth = target.depth.empty() ? nullptr : target.depth.data();
    std::atomic<int> nextBand{0};
    const auto job = [&](int) {
      for (int band; (band = nextBand.fetch_add(1)) < bands;) {
        const int top = band * kBandRows, bottom = std::min(target.height, top + kBandRows) - 1;
        for (const Binned& entry : bins_[static_cast<std::size_t>(band)]) {
          const ScreenTriangle& t = *entry.triangle;
          SpanRow rows[kBandRows];
          const int n = RowSpans(t, std::max(top, t.minY), std::min(bottom, t.maxY), rows);
          if (kernel) {
            if (n > 0) shadeSpans(params, *entry.kernelTriangle, rows, n, target.color.data(), depth, target.width);
            continue;
          }
          for (int r = 0; r < n; ++r)
            for (int x = rows[r].xBegin; x <= rows[r].xEnd; ++x) ShadePixel(state, setup, t, x, rows[r].y, target);
        }
      }
    };
    if (pool_.size() > 1 && pixels >= kParallelPixels) pool_.Run(job);
    else job(0);
  }

 private:
  // One thread's share of a draw's triangle setup.
  struct Part {
    std::vector<ScreenTriangle> triangles;
    std::vector<SpanTriangle> kernelTriangles;
  };
  struct Binned {
    const ScreenTriangle* triangle;
    const SpanTriangle* kernelTriangle;  // null when the scalar pipeline shades it
  };

  WorkerPool pool_;
  SpanShaderSelector selectShader_;
  std::vector<ShadedVertex> shaded_;
  std::vector<ProjectedVertex> projected_;
  std::vector<Part> parts_;
  std::vector<std::vector<Binned>> bins_;
};

}  // namespace

int RowSpans(const ScreenTriangle& t, int yBegin, int yEnd, SpanRow* rows) {
  // Each edge bounds a row from one side: a * i + k >= 0 with k = b * j + c. Its bound is
  // floor(k / |a|) (negated for a > 0), kept as quotient and remainder while j steps, so
  // that the rows after the first need no division.
  struct Bound {
    std::int64_t quotient, remainder, divisor, quotientStep, remainderStep;
    int side;  // +1: lower bound (a > 0), -1: upper bound (a < 0), 0: horizontal edge
  } bounds[3];
  for (int n = 0; n < 3; ++n) {
    const ScreenTriangle::Edge& e = t.edges[n];
    Bound& b = bounds[n];
    const std::int64_t k = e.b * yBegin + e.c;
    b.side = e.a > 0 ? 1 : (e.a < 0 ? -1 : 0);
    b.divisor = e.a > 0 ? e.a : (e.a < 0 ? -e.a : 1);
    b.quotient = FloorDiv(k, b.divisor);
    b.remainder = k - b.quotient * b.divisor;
    b.quotientStep = FloorDiv(e.b, b.divisor);
    b.remainderStep = e.b - b.quotientStep * b.divisor;
  }
  int count = 0;
  for (int j = yBegin; j <= yEnd; ++j) {
    std::int64_t lo = t.minX, hi = t.maxX;
    for (Bound& b : bounds) {
      if (b.side > 0) lo = std::max(lo, -b.quotient);
      else if (b.side < 0) hi = std::min(hi, b.quotient);
      else if (b.quotient < 0) lo = hi + 1;  // a horizontal edge with the row outside
      // The carry is as likely as not: without a branch, nothing is mispredicted.
      b.remainder += b.remainderStep;
      const std::int64_t carry = -static_cast<std::int64_t>(b.remainder >= b.divisor);
      b.remainder -= b.divisor & carry;
      b.quotient += b.quotientStep - carry;
    }
    if (lo <= hi) rows[count++] = SpanRow{j, static_cast<int>(lo), static_cast<int>(hi)};
  }
  return count;
}

std::unique_ptr<Rasterizer> MakeFastRasterizer(int threads, bool widest) {
  if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2);
  return std::make_unique<FastRasterizer>(threads, widest);
}
