// The span shaders, 8 lanes, compiled for AVX2 and chosen at run time when the processor
// has it. Depends on span_kernel.h.
#include <immintrin.h>

#include <array>
#include <utility>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 8
#define SPAN_SSE2 0
#define SPAN_AVX2 1
#define SPAN_NEON 0
#define SPAN_SELECT SelectSpanShaderAvx2
#include "platform/raster/span_kernel.inc"
