// The span shader, 8 lanes, compiled for AVX2 and chosen at run time when the processor
// has it. Depends on span_kernel.h.
#include <immintrin.h>

#include <cstddef>

#include "platform/raster/span_kernel.h"

#define SPAN_LANES 8
#define SPAN_GATHER 1
#define SPAN_FUNCTION ShadeSpanAvx2
#include "platform/raster/span_kernel.inc"
