// The span shader, 4 lanes, for every x86-64 processor (SSE2). Depends on span_kernel.h.
#include <cstddef>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 4
#define SPAN_GATHER 0
#define SPAN_FUNCTION ShadeSpanSse2
#include "platform/raster/span_kernel.inc"
