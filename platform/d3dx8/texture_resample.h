// Resizing an image to a texture's size, as D3DX's filters do when the image is not a
// power of two. Depends on the standard library only.
// Linear: each destination texel centre maps onto the source, which is sampled bilinearly
// with its edge texels repeated; a same-size resample copies exactly.
#pragma once

#include <cstdint>
#include <vector>

// `src` is srcWidth x srcHeight 0xAARRGGBB pixels, row by row; all sizes at least 1.
std::vector<std::uint32_t> ResampleLinear(const std::vector<std::uint32_t>& src,
                                          std::uint32_t srcWidth, std::uint32_t srcHeight,
                                          std::uint32_t dstWidth, std::uint32_t dstHeight);
// Nearest source texel to each destination texel centre.
std::vector<std::uint32_t> ResamplePoint(const std::vector<std::uint32_t>& src,
                                         std::uint32_t srcWidth, std::uint32_t srcHeight,
                                         std::uint32_t dstWidth, std::uint32_t dstHeight);
