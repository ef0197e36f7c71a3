// Conversions between the surface formats the device supports and the pipeline's colours:
// quantising a colour to the back-buffer format, depth to the depth format, and expanding
// texels to 0xAARRGGBB. Depends on platform/d3d8/d3d8.h.
// Limits: 16-bit targets quantise by rounding to nearest without dither (DITHERENABLE is
// never set by the show).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

bool IsBackBufferFormat(D3DFORMAT format);  // R5G6B5, X1R5G5B5, X8R8G8B8, A8R8G8B8
bool IsDepthFormat(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);     // the back-buffer formats, A1R5G5B5, A4R4G4B4
int BytesPerPixel(D3DFORMAT format);        // 2 or 4 for the formats above, else 0

// Bits per channel of a render-target format: red, green, blue.
struct ChannelBits {
  int r, g, b;
};
ChannelBits TargetChannelBits(D3DFORMAT format);

// One channel in [0, 1] (clamped here) rounded to `bits` and expanded back to 8 bits the
// way a 16-bit surface reads back (bit replication).
inline std::uint32_t QuantizeChannel(float c, int bits) {
  c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  if (!(c == c)) c = 0.0f;
  const float maxValue = static_cast<float>((1 << bits) - 1);
  const auto q = static_cast<std::uint32_t>(std::floor(c * maxValue + 0.5f));
  if (bits == 8) return q;
  return (q << (8 - bits)) | (q >> (2 * bits - 8));
}

// A colour with channels in [0, 1] as the target stores it: 0x00RRGGBB.
inline std::uint32_t QuantizeColor(float r, float g, float b, ChannelBits bits) {
  return (QuantizeChannel(r, bits.r) << 16) | (QuantizeChannel(g, bits.g) << 8) |
         QuantizeChannel(b, bits.b);
}

// Steps of the depth format: stored depth is round(z * steps), an integer-valued float.
float DepthSteps(D3DFORMAT format);
inline float QuantizeDepth(float z, float steps) {
  z = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
  return std::nearbyint(z * steps);
}

// Expands one texel of a texture format to 0xAARRGGBB.
std::uint32_t ExpandTexel(const std::uint8_t* texel, D3DFORMAT format);
// The same for `count` texels in a row; the 32-bit formats take a loop without a call per
// texel, which is what texture creation spends its time on.
void ExpandTexels(const std::uint8_t* texels, std::size_t count, D3DFORMAT format,
                  std::uint32_t* out);
