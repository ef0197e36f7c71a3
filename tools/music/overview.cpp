/*
 * Renders 16-bit stereo PCM into an RGB PNG in which each column spans two song units. Under a
 * label strip, a log-frequency spectrogram comes from a windowed FFT centred on each column. A
 * min/max and RMS waveform strip sits below it. Bar ticks and dotted part lines with unit numbers
 * are drawn last over both panels. Every drawing function writes into one shared Image buffer,
 * which libpng's simplified API then saves.
 */
#include "tools/music/overview.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tools/music/form.h"
#include "tools/music/timing.h"

namespace kvmusic {
namespace {

// Horizontal positions come from dividing frame or unit counts by this.
constexpr int kUnitsPerColumn = 2;
constexpr int kLabelHeight = 9;
constexpr int kSpectrumHeight = 320;
constexpr int kWaveHeight = 140;
// Must be a power of two for Fft.
constexpr int kFftSize = 4096;
constexpr double kLowHz = 30.0, kHighHz = 18000.0;

// Row-major pixels, three bytes each; Set ignores coordinates outside the image, so callers may
// draw past the edges.
struct Image {
  int width, height;
  std::vector<std::uint8_t> rgb;
  void Set(int x, int y, std::array<std::uint8_t, 3> c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::copy(c.begin(), c.end(), rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3);
  }
};

// In-place iterative radix-2 transform: a bit-reversal reorder, then butterflies over spans of 2,
// 4, and so on up to n. The size must be a power of two, and the output is unscaled.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Black through blue, red and yellow to white as the level rises from -90 to 0 dB.
std::array<std::uint8_t, 3> HeatColour(double db) {
  // -90 dB or lower is black. For example, -45 dB gives x = 0.5, so red is 0.6, green is 0 and
  // blue is 0.875 - 0.15 × 1.9 ≈ 0.59, about (153, 0, 150).
  const double x = std::clamp((db + 90.0) / 90.0, 0.0, 1.0);
  auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0); };
  return {channel(x * 2.0 - 0.4), channel(x * 2.0 - 1.0), channel(x < 0.35 ? x * 2.5 : (x > 0.8 ? (x - 0.8) * 5.0 : 0.875 - (x - 0.35) * 1.9))};
}

// 3x5 digits for the boundary labels.
constexpr std::array<std::uint16_t, 10> kDigits = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                                   0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void DrawNumber(Image& img, int x, int y, int value, std::array<std::uint8_t, 3> colour) {
  const std::string text = std::to_string(value);
  for (std::size_t c = 0; c < text.size(); ++c) {
    // Each glyph is 15 bits read from bit 14 down, three per row over five rows, and digits sit 4
    // pixels apart. Each character indexes the digit table, so value must not be negative.
    const std::uint16_t glyph = kDigits[static_cast<std::size_t>(text[c] - '0')];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (glyph & (1u << (14 - (row * 3 + col)))) img.Set(x + static_cast<int>(c) * 4 + col, y + row, colour);
      }
    }
  }
}

void DrawSpectrogram(Image& img, std::span<const std::int16_t> pcm, std::int64_t frames) {
  std::vector<double> window(kFftSize);
  // A Hann window keeps energy from leaking across distant bins.
  for (int i = 0; i < kFftSize; ++i) window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize);
  std::vector<std::complex<double>> bins(kFftSize);
  const double windowGain = kFftSize / 4.0;  // a full-scale sine peaks near 0 dB
  for (int x = 0; x < img.width; ++x) {
    // With two units per column, column x centres on unit 2x + 1.
    const std::int64_t centre = (static_cast<std::int64_t>(x) * kUnitsPerColumn + kUnitsPerColumn / 2) * kFramesPerUnit;
    for (int i = 0; i < kFftSize; ++i) {
      const std::int64_t f = centre - kFftSize / 2 + i;
      double s = 0.0;
      // Left and right are averaged into mono in [-1, 1); frames outside the song read as silence.
      if (f >= 0 && f < frames) s = (pcm[static_cast<std::size_t>(2 * f)] + pcm[static_cast<std::size_t>(2 * f + 1)]) / 65536.0;
      bins[static_cast<std::size_t>(i)] = s * window[static_cast<std::size_t>(i)];
    }
    Fft(bins);
    for (int y = 0; y < kSpectrumHeight; ++y) {
      // Rows map logarithmically: row 0 is 18 kHz, the last row is 30 Hz, and row 160 is about 30
      // × 600^0.498 ≈ 730 Hz.
      const double frac = 1.0 - static_cast<double>(y) / (kSpectrumHeight - 1);
      const double hz = kLowHz * std::pow(kHighHz / kLowHz, frac);
      const double nextHz = kLowHz * std::pow(kHighHz / kLowHz, frac + 1.0 / kSpectrumHeight);
      const int lo = static_cast<int>(hz * kFftSize / kSampleRate);
      // Where a bin is wider than a row, lo and hi coincide and neighbouring rows repeat one bin;
      // higher up, the loudest bin in the row's span wins.
      const int hi = std::max(lo, static_cast<int>(nextHz * kFftSize / kSampleRate));
      double mag = 0.0;
      for (int b = lo; b <= hi && b < kFftSize / 2; ++b) mag = std::max(mag, std::abs(bins[static_cast<std::size_t>(b)]));
      // The tiny offset keeps log10 finite on silence and lands far below -90 dB, so silence is
      // black.
      img.Set(x, kLabelHeight + y, HeatColour(20.0 * std::log10(mag / windowGain + 1e-9)));
    }
  }
}

void DrawWaveform(Image& img, std::span<const std::int16_t> pcm, std::int64_t frames) {
  const int top = kLabelHeight + kSpectrumHeight + 2;
  const int mid = top + kWaveHeight / 2;
  for (int x = 0; x < img.width; ++x) {
    const std::int64_t from = static_cast<std::int64_t>(x) * kUnitsPerColumn * kFramesPerUnit;
    // The last column may hold fewer frames, or none.
    const std::int64_t to = std::min(frames, from + kUnitsPerColumn * kFramesPerUnit);
    double lo = 0.0, hi = 0.0, squares = 0.0;
    for (std::int64_t f = from; f < to; ++f) {
      const double s = (pcm[static_cast<std::size_t>(2 * f)] + pcm[static_cast<std::size_t>(2 * f + 1)]) / 65536.0;
      lo = std::min(lo, s);
      hi = std::max(hi, s);
      squares += s * s;
    }
    const double rms = to > from ? std::sqrt(squares / static_cast<double>(to - from)) : 0.0;
    const int half = kWaveHeight / 2 - 1;
    // Screen y grows downward, so the peak is negated. The band always reaches the centre line
    // because lo and hi start at zero, and the brighter RMS band is drawn over it.
    for (int y = static_cast<int>(-hi * half); y <= static_cast<int>(-lo * half); ++y) img.Set(x, mid + y, {90, 110, 140});
    for (int y = static_cast<int>(-rms * half); y <= static_cast<int>(rms * half); ++y) img.Set(x, mid + y, {170, 210, 255});
  }
}

// A short tick above the waveform at every bar line of the grid.
void DrawBarTicks(Image& img) {
  const std::int64_t columnFrames = kUnitsPerColumn * kFramesPerUnit;
  const int top = kLabelHeight + kSpectrumHeight + 2;
  for (int x = 1; x < img.width; ++x) {
    // A tick appears only where the part or bar differs between a column's first frame and the
    // frame just before it.
    const GridPosition here = LocateFrame(x * columnFrames);
    const GridPosition before = LocateFrame(x * columnFrames - 1);
    if (here.part == before.part && here.bar == before.bar) continue;
    for (int y = top; y < top + 5; ++y) img.Set(x, y, {200, 200, 200});
  }
}

void DrawMarks(Image& img) {
  auto vertical = [&](int unit, std::array<std::uint8_t, 3> colour) {
    const int x = unit / kUnitsPerColumn;
    // Dotted every other row below the label strip, with the unit number 2 pixels to the right
    // inside the strip.
    for (int y = kLabelHeight; y < img.height; y += 2) img.Set(x, y, colour);
    DrawNumber(img, x + 2, 2, unit, colour);
  };
  for (const Part& part : SongParts()) vertical(part.startUnit, {0, 255, 200});
  // Drawn after the part lines, so the show end stays red where the two meet.
  vertical(kShowEndUnit, {255, 40, 40});
}

}  // namespace

bool WriteOverviewPng(std::span<const std::int16_t> interleaved, const std::string& path, std::string* error) {
  const auto frames = static_cast<std::int64_t>(interleaved.size() / 2);
  if (frames == 0) {
    *error = "no audio to draw";
    return false;
  }
  Image img;
  // Rounds up, so trailing units that fill only part of a column still get one.
  img.width = static_cast<int>((FramesToSongPos(frames) + kUnitsPerColumn - 1) / kUnitsPerColumn);
  img.height = kLabelHeight + kSpectrumHeight + 2 + kWaveHeight;
  // Zeroed bytes start the image black, which also leaves the two-row gap between the panels
  // black.
  img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 0);
  DrawSpectrogram(img, interleaved, frames);
  DrawWaveform(img, interleaved, frames);
  DrawBarTicks(img);
  DrawMarks(img);

  // The simplified API needs a zeroed struct with its version set. A row stride of 0 means packed
  // rows, and on failure the reason is in image.message.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, img.rgb.data(), 0, nullptr)) {
    *error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

}  // namespace kvmusic
