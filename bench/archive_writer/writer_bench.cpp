// Compression throughput of the archive writer, in MB/s of input, per level and kind of data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/writer.h"

namespace {

// Xorshift with shifts 13, 17 and 5: advances `state` in place and returns it; a nonzero seed
// never reaches zero, and each fixed seed here gives the same data on every run.
std::uint32_t Next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Source-like text: identifiers and keywords with skewed frequencies, lines, indentation.
std::vector<std::uint8_t> TextData(std::size_t size) {
  std::vector<std::string> words;
  std::uint32_t state = 12345;
  // 2000 random lowercase words of 2 to 11 letters.
  for (int i = 0; i < 2000; ++i) {
    std::string w;
    const int length = 2 + static_cast<int>(Next(state) % 10);
    for (int k = 0; k < length; ++k) w += static_cast<char>('a' + Next(state) % 26);
    words.push_back(w);
  }
  std::vector<std::uint8_t> out;
  while (out.size() < size) {
    const std::uint32_t r = Next(state);
    // Squaring the index favours the first words, as real vocabularies do.
    const std::size_t index = (std::size_t{r % 2000} * (r % 2000)) / 2000;
    for (char c : words[index]) out.push_back(static_cast<std::uint8_t>(c));
    // A line break about one word in 9; of the rest, about one in 5 gets '(' and the others a
    // space.
    out.push_back(r % 9 == 0 ? '\n' : r % 5 == 0 ? '(' : ' ');
  }
  out.resize(size);
  return out;
}

// Binary-like: records with counters, small integers, pointers and some noise.
std::vector<std::uint8_t> BinaryData(std::size_t size) {
  std::vector<std::uint8_t> out;
  std::uint32_t state = 777, counter = 0;
  while (out.size() < size) {
    // Four little-endian words: a counter, a byte value, 0x00400000 plus a multiple of 16 below
    // 65536, and a random word in about one record in seven, else zero.
    const std::uint32_t fields[4] = {counter++, Next(state) % 256, 0x00400000u + (Next(state) % 4096) * 16,
                                     Next(state) % 7 == 0 ? Next(state) : 0};
    for (std::uint32_t f : fields)
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(f >> (8 * b)));
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> PcmData(std::size_t size) {
  std::vector<std::uint8_t> out;
  std::uint32_t state = 99;
  for (std::size_t i = 0; out.size() < size; ++i) {
    for (int c = 0; c < 2; ++c) {
      const double t = static_cast<double>(i) / 44100.0;
      // Channel 0 is a 220 Hz sine and channel 1 a 275 Hz sine, both under a slow sin(3t)
      // envelope, plus a 1234 Hz tone and noise of -100..99; the peak is at most 11099, within
      // int16.
      const double v = 8000 * std::sin(2 * M_PI * (220 + 55 * c) * t) * std::sin(3 * t) +
                       3000 * std::sin(2 * M_PI * 1234 * t) + static_cast<double>(Next(state) % 200) - 100;
      const auto s = static_cast<std::int16_t>(v);
      out.push_back(static_cast<std::uint8_t>(s & 0xFF));
      out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
  }
  out.resize(size);
  return out;
}

// Packs the same single entry again each pass into the same vector; the ratio counter uses the
// archive left by the last pass.
void Compress(benchmark::State& state, const std::vector<std::uint8_t>& data, int level,
              MultimediaChoice multimedia, const char* password) {
  std::vector<WriterEntry> entries(1);
  entries[0].name = "entry";
  entries[0].data = data;
  WriterOptions options;
  options.level = level;
  options.multimedia = multimedia;
  options.password = password;
  std::vector<std::uint8_t> archive;
  std::string error;
  for (auto _ : state) {
    WriteArchive(entries, options, archive, error);
    benchmark::DoNotOptimize(archive.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(archive.size()) / static_cast<double>(data.size());
}

// 4 MiB per kind of data, built once per benchmark function.
constexpr std::size_t kSize = 4u << 20;

void BM_Text(benchmark::State& state) {
  static const auto data = TextData(kSize);
  // An empty password leaves the entry unenciphered.
  Compress(state, data, static_cast<int>(state.range(0)), MultimediaChoice::Never, "");
}
void BM_Binary(benchmark::State& state) {
  static const auto data = BinaryData(kSize);
  Compress(state, data, static_cast<int>(state.range(0)), MultimediaChoice::Never, "");
}
void BM_PcmMultimedia(benchmark::State& state) {
  static const auto data = PcmData(kSize);
  Compress(state, data, static_cast<int>(state.range(0)), MultimediaChoice::Always, "");
}
void BM_TextEnciphered(benchmark::State& state) {
  static const auto data = TextData(kSize);
  Compress(state, data, static_cast<int>(state.range(0)), MultimediaChoice::Never, "password");
}

}  // namespace

// Text covers every level from 0 (stored) to 5; binary skips level 0, and PCM runs only levels 1
// and 5.
BENCHMARK(BM_Text)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Binary)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PcmMultimedia)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TextEnciphered)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(0.5);
