// The span shaders, 4 lanes of the compiler's portable vector types and no instruction-set
// intrinsics, for builds without SIMD paths (architectures other than x86-64 and AArch64,
// or KELVARIN_SIMD=OFF). The compiler maps the vectors onto whatever the target offers,
// scalar registers included.
// Depends on span_kernel.h.
#include <array>
#include <utility>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 4
#define SPAN_SSE2 0
#define SPAN_AVX2 0
#define SPAN_NEON 0
#define SPAN_SELECT SelectSpanShaderPlain
#include "platform/raster/span_kernel.inc"
