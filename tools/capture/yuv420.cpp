#include "tools/capture/yuv420.h"

namespace {

// BT.709 luma weights, and the video range: 219 steps of Y' and 224 of Cb and Cr over the
// 255 of each 8-bit RGB channel.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1.0 - kKr - kKb;
constexpr double kLumaRange = 219.0 / 255.0, kChromaRange = 224.0 / 255.0;

// Fixed point with 16 fraction bits: sums of a few 8-bit channels times these stay far
// inside 32 bits, and the weights' rounding moves no result by more than 0.01 of a level.
constexpr int kShift = 16;
constexpr int Fixed(double value) {
  return static_cast<int>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
}

constexpr int kYr = Fixed(kKr * kLumaRange), kYg = Fixed(kKg * kLumaRange),
              kYb = Fixed(kKb * kLumaRange);
// Each chroma row's weights add up to zero exactly, so that every grey is 128.
constexpr int kCbR = Fixed(-kKr / (2 * (1 - kKb)) * kChromaRange),
              kCbG = Fixed(-kKg / (2 * (1 - kKb)) * kChromaRange), kCbB = -kCbR - kCbG;
constexpr int kCrG = Fixed(-kKg / (2 * (1 - kKr)) * kChromaRange),
              kCrB = Fixed(-kKb / (2 * (1 - kKr)) * kChromaRange), kCrR = -kCrG - kCrB;

// Offsets with the rounding half folded in: 16 for Y'; 128 for chroma, computed on sums of
// four pixels, hence two more bits to drop.
constexpr int kLumaOffset = (16 << kShift) + (1 << (kShift - 1));
constexpr int kChromaOffset = (128 << (kShift + 2)) + (1 << (kShift + 1));

inline int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

inline std::uint8_t Luma(std::uint32_t p) {
  return static_cast<std::uint8_t>((kYr * Red(p) + kYg * Green(p) + kYb * Blue(p) + kLumaOffset) >> kShift);
}

// One pair of rows: each 2 x 2 block gives four Y' and, from its channel sums, one Cb and
// one Cr. The outputs never overlap the inputs or each other, which lets the compiler
// turn the loop into vector code (on x86-64 also an AVX2 copy, taken where the processor
// has it; integer arithmetic, so both give the same bytes).
#if KELVARIN_SIMD_X86_64
__attribute__((target_clones("avx2", "default")))
#endif
void ConvertRowPair(const std::uint32_t* __restrict top, const std::uint32_t* __restrict bottom,
                    std::size_t half, std::uint8_t* __restrict lumaTop,
                    std::uint8_t* __restrict lumaBottom, std::uint8_t* __restrict cbRow,
                    std::uint8_t* __restrict crRow) {
  for (std::size_t x = 0; x < half; ++x) {
    const std::uint32_t a = top[2 * x], b = top[2 * x + 1];
    const std::uint32_t c = bottom[2 * x], d = bottom[2 * x + 1];
    lumaTop[2 * x] = Luma(a);
    lumaTop[2 * x + 1] = Luma(b);
    lumaBottom[2 * x] = Luma(c);
    lumaBottom[2 * x + 1] = Luma(d);
    const int r = Red(a) + Red(b) + Red(c) + Red(d);
    const int g = Green(a) + Green(b) + Green(c) + Green(d);
    const int bl = Blue(a) + Blue(b) + Blue(c) + Blue(d);
    cbRow[x] = static_cast<std::uint8_t>((kCbR * r + kCbG * g + kCbB * bl + kChromaOffset) >> (kShift + 2));
    crRow[x] = static_cast<std::uint8_t>((kCrR * r + kCrG * g + kCrB * bl + kChromaOffset) >> (kShift + 2));
  }
}

}  // namespace

bool ConvertToYuv420(FrameView rgb, Yuv420Image& out) {
  if (rgb.width <= 0 || rgb.height <= 0 || rgb.width % 2 != 0 || rgb.height % 2 != 0) return false;
  const std::size_t width = static_cast<std::size_t>(rgb.width);
  const std::size_t height = static_cast<std::size_t>(rgb.height);
  const std::size_t lumaSize = width * height, chromaSize = lumaSize / 4;
  out.width = rgb.width;
  out.height = rgb.height;
  out.planes.resize(lumaSize + 2 * chromaSize);
  std::uint8_t* const luma = out.planes.data();
  std::uint8_t* const cb = luma + lumaSize;
  std::uint8_t* const cr = cb + chromaSize;
  const std::size_t half = width / 2;
  for (std::size_t y = 0; y < height; y += 2) {
    const std::uint32_t* top = rgb.pixels + y * width;
    ConvertRowPair(top, top + width, half, luma + y * width, luma + (y + 1) * width,
                   cb + (y / 2) * half, cr + (y / 2) * half);
  }
  return true;
}
