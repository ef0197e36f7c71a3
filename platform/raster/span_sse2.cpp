// The span shaders, 4 lanes, for every x86-64 processor (SSE2). Depends on span_kernel.h.
#include <emmintrin.h>

#include <array>
#include <utility>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 4
#define SPAN_SSE2 1
#define SPAN_AVX2 0
#define SPAN_NEON 0
#define SPAN_SELECT SelectSpanShaderSse2
#include "platform/raster/span_kernel.inc"
