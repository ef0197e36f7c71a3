// A row of texels expanded at once reads exactly as each texel expanded alone, in every
// texture format.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/raster/pixel_formats.h"

TEST(TexelExpansion, RowsExpandLikeSingleTexelsInEveryFormat) {
  const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                               D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
  // A fixed seed makes every run draw the same random bytes, so a failure can be reproduced.
  std::mt19937 rng(5);
  for (const D3DFORMAT format : formats) {
    ASSERT_TRUE(IsTextureFormat(format));
    const int bpp = BytesPerPixel(format);
    // The counts cover an empty row, a single texel, a short odd-length row and a long one.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      std::vector<std::uint8_t> bytes(count * static_cast<std::size_t>(bpp));
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
      // One extra entry holds a sentinel. If it changes, ExpandTexels wrote past count entries,
      // and with count 0 it must write nothing at all.
      std::vector<std::uint32_t> row(count + 1, 0xDEADBEEF);
      ExpandTexels(bytes.data(), count, format, row.data());
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(row[i], ExpandTexel(bytes.data() + i * bpp, format)) << format << " texel " << i;
      EXPECT_EQ(row[count], 0xDEADBEEFu) << "wrote past the row";
    }
  }
}
