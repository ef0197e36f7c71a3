// The fast rasterizer: the shared triangle setup, then triangles binned into bands of
// rows that worker threads take whole (so no two threads touch the same pixels and each
// band keeps the draw order), exact per-row spans from the edge functions, and spans
// shaded several pixels at a time by a SIMD kernel (AVX2 when the processor has it, else
// SSE2). States outside the kernel's paths are shaded by the scalar pixel pipeline.
// Depends on rasterizer.h, triangle_setup.h, pixel_pipeline.h, span_kernel.h.
#pragma once

#include "platform/raster/rasterizer.h"

// `threads` 0: one per processor, at most 2. `useAvx2` false forces the SSE2 kernel.
std::unique_ptr<Rasterizer> MakeFastRasterizer(int threads, bool useAvx2 = true);

// The spans that triangle `t` covers in rows yBegin..yEnd, clipped to its bounds, written
// to `rows` (room for yEnd - yBegin + 1) top down, empty rows left out; returns their count.
struct ScreenTriangle;
struct SpanRow;
int RowSpans(const ScreenTriangle& t, int yBegin, int yEnd, SpanRow* rows);
