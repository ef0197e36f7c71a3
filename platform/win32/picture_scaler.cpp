#include "platform/win32/picture_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fast pass reads and writes pixels as bytes, channel c being byte c of the word.
static_assert(std::endian::native == std::endian::little);

namespace {

// The two source pixels either side of a target pixel's centre along one axis, and the
// weight (of 256) of the second.
struct Tap {
  int first, second;
  unsigned weight;
};

Tap SourceTap(int target, int targetSize, int sourceSize) {
  // The target pixel's centre in source pixels, less half a pixel, in 1/65536 of a pixel.
  const std::int64_t position =
      (static_cast<std::int64_t>(2 * target + 1) * sourceSize * 65536) / (2 * targetSize) - 32768;
  if (position <= 0) return {0, 0, 0};
  const int first = static_cast<int>(position >> 16);
  if (first >= sourceSize - 1) return {sourceSize - 1, sourceSize - 1, 0};
  return {first, first + 1, static_cast<unsigned>(position >> 8) & 255u};
}

unsigned Channel(std::uint32_t pixel, int channel) { return (pixel >> (8 * channel)) & 255u; }

// One thread's share: target rows [top, bottom).
void ScaleRows(const PictureView& from, const PictureTarget& to, const std::vector<Tap>& columns,
               int top, int bottom) {
  const std::size_t rowValues = static_cast<std::size_t>(to.width) * 4;
  // Source rows filtered horizontally: four 16-bit channels (8.8 fixed point) a pixel, in
  // byte order. Neighbouring rows differ in parity, so a row's slot is its parity.
  std::vector<std::uint16_t> filtered[2] = {std::vector<std::uint16_t>(rowValues),
                                            std::vector<std::uint16_t>(rowValues)};
  int filteredRow[2] = {-1, -1};
  // The source row with each channel in a 16-bit lane: a weighted sum of two such words
  // (weights adding to 256) fills no lane past 16 bits, so one multiply serves four
  // channels.
  std::vector<std::uint64_t> spread(static_cast<std::size_t>(from.width));
  auto row = [&](int source) -> const std::uint16_t* {
    std::uint16_t* out = filtered[source & 1].data();
    if (filteredRow[source & 1] != source) {
      filteredRow[source & 1] = source;
      const std::uint32_t* in =
          from.pixels + static_cast<std::size_t>(source) * static_cast<std::size_t>(from.pitch);
      for (int x = 0; x < from.width; ++x) {
        const std::uint64_t p = in[x];
        spread[static_cast<std::size_t>(x)] = (p & 0xFFu) | ((p & 0xFF00u) << 8) |
                                              ((p & 0xFF0000u) << 16) | ((p & 0xFF000000u) << 24);
      }
      for (int x = 0; x < to.width; ++x) {
        const Tap& tap = columns[static_cast<std::size_t>(x)];
        const std::uint64_t sum = spread[static_cast<std::size_t>(tap.first)] * (256 - tap.weight) +
                                  spread[static_cast<std::size_t>(tap.second)] * tap.weight;
        std::memcpy(out + 4 * x, &sum, sizeof sum);
      }
    }
    return out;
  };
  for (int y = top; y < bottom; ++y) {
    const Tap tap = SourceTap(y, to.height, from.height);
    const std::uint16_t* upper = row(tap.first);
    const std::uint16_t* lower = row(tap.second);
    const std::uint32_t wb = tap.weight, wa = 256 - wb;
    auto* out = reinterpret_cast<std::uint8_t*>(
        to.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(to.pitch));
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen channels at a time. With 32768 taken off each value (its top bit flipped)
    // the values fit signed 16 bits, and one multiply-add gives the exact weighted sum,
    // short of 32768 * 256, which goes back with the rounding.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i weights = _mm_set1_epi32(static_cast<int>(wa | (wb << 16)));
    const __m128i offset = _mm_set1_epi32(32768 * 256 + 32768);
    auto eight = [&](std::size_t at) {
      const __m128i a = _mm_xor_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + at)), flip);
      const __m128i b = _mm_xor_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + at)), flip);
      const __m128i low = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights), offset), 16);
      const __m128i high = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights), offset), 16);
      return _mm_packs_epi32(low, high);
    };
    for (; i + 16 <= rowValues; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_packus_epi16(eight(i), eight(i + 8)));
#endif
    for (; i < rowValues; ++i)
      out[i] = static_cast<std::uint8_t>((upper[i] * wa + lower[i] * wb + 32768u) >> 16);
  }
}

}  // namespace

void ScalePictureReference(const PictureView& from, const PictureTarget& to) {
  for (int y = 0; y < to.height; ++y) {
    const Tap ty = SourceTap(y, to.height, from.height);
    for (int x = 0; x < to.width; ++x) {
      const Tap tx = SourceTap(x, to.width, from.width);
      auto at = [&](int sx, int sy) {
        return from.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(from.pitch) +
                           static_cast<std::size_t>(sx)];
      };
      const std::uint32_t neighbours[4] = {at(tx.first, ty.first), at(tx.second, ty.first),
                                           at(tx.first, ty.second), at(tx.second, ty.second)};
      const std::uint32_t weights[4] = {(256 - tx.weight) * (256 - ty.weight),
                                        tx.weight * (256 - ty.weight),
                                        (256 - tx.weight) * ty.weight, tx.weight * ty.weight};
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        std::uint32_t sum = 32768;
        for (int i = 0; i < 4; ++i) sum += Channel(neighbours[i], c) * weights[i];
        pixel |= (sum >> 16) << (8 * c);
      }
      to.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(to.pitch) +
                static_cast<std::size_t>(x)] = pixel;
    }
  }
}

PictureScaler::PictureScaler(int threads) {
  for (int i = 1; i < threads; ++i) helpers_.emplace_back([this, i] { HelperLoop(i); });
}

PictureScaler::~PictureScaler() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void PictureScaler::HelperLoop(int index) {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    std::function<void(int)> job = job_;
    lock.unlock();
    job(index);
    lock.lock();
    if (--pending_ == 0) done_.notify_one();
  }
}

void PictureScaler::Scale(const PictureView& from, const PictureTarget& to) {
  if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return;
  if (from.width == to.width && from.height == to.height) {
    // Centres on centres: every weight is 0 and the filter gives the source back.
    for (int y = 0; y < to.height; ++y)
      std::memcpy(to.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(to.pitch),
                  from.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(from.pitch),
                  static_cast<std::size_t>(to.width) * 4);
    return;
  }
  std::vector<Tap> columns(static_cast<std::size_t>(to.width));
  for (int x = 0; x < to.width; ++x)
    columns[static_cast<std::size_t>(x)] = SourceTap(x, to.width, from.width);
  const int parts = std::min(threads(), to.height);
  auto part = [&](int index) {
    if (index < parts)
      ScaleRows(from, to, columns, to.height * index / parts, to.height * (index + 1) / parts);
  };
  if (helpers_.empty()) {
    part(0);
    return;
  }
  placement_.KeepOffCallersCore(helpers_);
  {
    std::lock_guard lock(mutex_);
    job_ = part;
    pending_ = static_cast<int>(helpers_.size());
    ++round_;
  }
  wake_.notify_all();
  part(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return pending_ == 0; });
  job_ = nullptr;
}
