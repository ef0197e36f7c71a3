// The fast rasterizer: the shared vertex shading and triangle setup (split between the
// threads for large draws, each taking a run of the triangles), then triangles binned into
// bands of rows that the threads take whole (so no two threads touch the same pixels and
// each band keeps the draw order), exact per-row spans stepped along the edge functions,
// and each triangle's rows in a band shaded several pixels at a time by a span shader
// specialised for the draw's states (on x86-64 AVX2 when the processor has it, else SSE2;
// NEON on AArch64; portable vector code elsewhere or without SIMD). States outside the
// shaders' paths are shaded by the scalar pixel pipeline.
// Depends on rasterizer.h, triangle_setup.h, pixel_pipeline.h, span_kernel.h.
#pragma once

#include "platform/raster/rasterizer.h"

// `threads` 0: one per processor, at most 2. `widest` false forces the narrowest span
// shaders of the build (SSE2 on x86-64; the other targets have only one kind).
std::unique_ptr<Rasterizer> MakeFastRasterizer(int threads, bool widest = true);

// The spans that triangle `t` covers in rows yBegin..yEnd, clipped to its bounds, written
// to `rows` (room for yEnd - yBegin + 1) top down, empty rows left out; returns their count.
struct ScreenTriangle;
struct SpanRow;
int RowSpans(const ScreenTriangle& t, int yBegin, int yEnd, SpanRow* rows);
