// The span shaders, 4 lanes, for every AArch64 processor (NEON is part of the base
// instruction set there). Depends on span_kernel.h.
#include <arm_neon.h>

#include <array>
#include <utility>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 4
#define SPAN_SSE2 0
#define SPAN_AVX2 0
#define SPAN_NEON 1
#define SPAN_SELECT SelectSpanShaderNeon
#include "platform/raster/span_kernel.inc"
