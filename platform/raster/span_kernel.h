// The fast rasterizer's span shaders: one row segment of one triangle, several pixels at a
// time. Plain records only, so that the same kernel source can be compiled for each
// instruction set without sharing any inline function between them (see span_kernel.inc).
// Depends on nothing. Covers the show's common pixel paths: stage 0 with the texture as
// first argument (MODULATE, SELECTARG1/2, ADD, BLENDFACTORALPHA), wrap addressing with
// point or bilinear filtering, linear table fog, any depth test, replace or ONE/ONE add.
// Each combination of texture filter, second argument, fog, depth use and blending has a
// shader of its own, so that a span runs only the operations its state needs.
#pragma once

#include <cstdint>

struct KernelPlane {
  float base, ddx, ddy;
};

struct SpanTriangle {
  KernelPlane rhw, z, diffuse[3], tex[2];
  float x0, y0;
};

enum SpanColorOp : int {
  kSpanModulate, kSpanSelectArg1, kSpanSelectArg2, kSpanAdd, kSpanBlendFactorAlpha
};

struct SpanParams {
  const std::uint32_t* texels;  // null: no texture bound, which reads opaque white
  int texWidth, texHeight;
  int texLinear;
  int colorOp;         // SpanColorOp
  int arg2IsFactor;    // argument 2 is the texture factor, else the interpolated diffuse
  int arg2Complement;
  float factor[3];     // texture factor colour, each byte / 255
  float factorAlpha;   // its alpha byte / 255
  int fog;             // linear table fog
  int fogUsesW;
  float fogStart, fogEnd, fogColor[3];
  int depthTest;
  std::uint32_t depthFunc;
  int depthWrite;      // only together with depthTest
  float depthSteps, minZ, maxZ;
  int blendAdd;        // ONE/ONE with ADD, else the colour replaces the pixel
  int bits[3];         // red, green, blue bits of the target
  std::uint32_t keepMask;  // channels the colour-write mask keeps from the target
};

// Pixels xBegin..xEnd (inclusive) of row y.
struct SpanRow {
  int y, xBegin, xEnd;
};

// Shades the rows' pixels, all covered by the triangle, in a target of `stride` pixels a
// row (`depth` may be null when the state uses no depth).
using SpanShader = void (*)(const SpanParams& p, const SpanTriangle& t, const SpanRow* rows,
                            int rowCount, std::uint32_t* color, float* depth, int stride);

// The shader specialised for `p`'s combination of states. A build has the ones of its
// target: 4 lanes (SSE2) and 8 (AVX2; call it only when the processor has AVX2) on x86-64,
// 4 lanes (NEON) on AArch64, 4 lanes of portable vector code everywhere else.
SpanShader SelectSpanShaderSse2(const SpanParams& p);
SpanShader SelectSpanShaderAvx2(const SpanParams& p);
SpanShader SelectSpanShaderNeon(const SpanParams& p);
SpanShader SelectSpanShaderPlain(const SpanParams& p);
