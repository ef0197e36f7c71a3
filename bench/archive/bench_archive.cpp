// Decompression throughput of the archive reader (MB/s of output), reading archives held in
// memory: a large LZ entry of text-like and binary-like data, a multimedia entry of 16-bit
// stereo PCM, the same two enciphered (packed by the archive writer); the literal-heavy JPEG
// entry and the multimedia entry of the fixtures, made by another program; and the cipher
// and CRC-32 alone.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archive/cipher.h"
#include "archive/crc32.h"
#include "archive/reader.h"
#include "archive/writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds `size` bytes that are the same on every run (seed 1): words from the fixed list of 15
// fill the first half, then 12-byte records fill the rest; for size 100, words run to at least 50
// bytes, records to at least 100, and the result is trimmed to exactly 100.
Bytes TextAndBinary(std::size_t size) {
  static const char* words[] = {"archive", "window", "texture", "sphere", "the", "of", "and", "light",
                                "matrix", "frame", "scene", "song", "position", "banner", "cyborg"};
  std::mt19937 rng(1);
  Bytes out;
  while (out.size() < size / 2) {  // text: words, punctuation and line breaks
    const std::string w = words[rng() % 15];
    out.insert(out.end(), w.begin(), w.end());
    // A line break follows about one word in 11; of the rest, about one in 7 gets a comma and the
    // others a space.
    out.push_back(rng() % 11 == 0 ? '\n' : rng() % 7 == 0 ? ',' : ' ');
  }
  while (out.size() < size) {  // binary: records of small integers and floats with noise
    const float f = static_cast<float>(out.size() % 4096) * 0.25f;
    // Each record is three little-endian words: the offset over 64, random bits masked to 0x0F0F,
    // and the float bits of (offset mod 4096) / 4; at offset 128 these are 2, the noise, and 32.0.
    const std::uint32_t id = static_cast<std::uint32_t>(out.size() / 64), noise = rng() & 0x0F0F;
    for (std::uint32_t v : {id, noise, std::bit_cast<std::uint32_t>(f)})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Both loops can overshoot by a word or a record; the resize trims to exactly `size`.
  out.resize(size);
  return out;
}

// Interleaved 16-bit little-endian stereo at 44100 Hz, 4 bytes per frame; each channel is two
// sines peaking at 12000 (left) or 10500 (right), inside the int16 range, so the two low bytes
// carry the whole sample.
Bytes StereoPcm(std::size_t frames) {
  Bytes out;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    const int left = static_cast<int>(9000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 331 * t));
    const int right = static_cast<int>(8000 * std::sin(2 * M_PI * 277 * t + 0.5) + 2500 * std::sin(2 * M_PI * 440 * t));
    for (int v : {left, right}) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  return out;
}

// The reported throughput rests on `size`, the entry's unpacked size, not on the packed bytes.
struct BenchArchive {
  Bytes bytes;
  std::string entry;
  std::size_t size;  // of the entry, unpacked
};

// Packs `data` as the single entry "entry" with default options except the multimedia choice and
// the password; a writer failure ends the process, since the benchmark cannot run without its
// archive, and the packed size is printed to stderr.
BenchArchive MakeArchive(const char* tag, const Bytes& data, MultimediaChoice multimedia, const char* password) {
  WriterOptions options;
  options.multimedia = multimedia;
  if (password) options.password = password;
  Bytes archive;
  std::string error;
  if (!WriteArchive({{"entry", data}}, options, archive, error)) {
    std::fprintf(stderr, "cannot build the %s archive: %s\n", tag, error.c_str());
    std::exit(1);
  }
  std::fprintf(stderr, "%s: %zu bytes packed into %zu\n", tag, data.size(), archive.size());
  return {archive, "entry", data.size()};
}

// `size` is the entry's unpacked size as given by the caller, not read from the archive; an empty
// or unreadable file ends the process.
BenchArchive Fixture(const char* file, const char* entry, std::size_t size) {
  std::ifstream in(std::string(KELVARIN_FIXTURE_DIR "/rar/") + file, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read the fixture %s\n", file);
    std::exit(1);
  }
  return {bytes, entry, size};
}

// Built once on first use and shared by the LZ read benchmarks and the CRC benchmark.
const Bytes& LzData() {
  static const Bytes data = TextAndBinary(6 << 20);
  return data;
}
const Bytes& PcmData() {
  static const Bytes data = StereoPcm(1 << 20);  // 4 MiB
  return data;
}

// Every iteration reads the same entry again, which starts from the archive's beginning.
void ReadBench(benchmark::State& state, const BenchArchive& archive, const char* password,
               const CipherKeyWords& keys = ShowKeyWords) {
  const ArchiveInMemory memory{archive.bytes.data(), archive.bytes.size(), 1};
  for (auto _ : state) {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    // On failure the benchmark is skipped with the reader's error text and the loop stops.
    if (!ReadArchiveEntryInMemory(&data, &size, archive.entry.c_str(), memory, password, keys)) {
      state.SkipWithError(ArchiveErrorText(ArchiveFailure()));
      break;
    }
    benchmark::DoNotOptimize(data);
    // The reader's output buffer is released with free each pass, so memory stays flat over the
    // iterations.
    std::free(data);
  }
  // Bytes are counted as unpacked output per iteration, whatever the packed size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size));
}

// Every iteration checks the same entry (decoded, counted and summed, not handed over), as
// `kelvarin-arc t` does.
void CheckBench(benchmark::State& state, const BenchArchive& archive) {
  const ArchiveInMemory memory{archive.bytes.data(), archive.bytes.size(), 1};
  for (auto _ : state) {
    std::uint32_t size = 0;
    // No password is passed, so only unenciphered archives can be checked this way.
    if (!TestArchiveEntryInMemory(&size, archive.entry.c_str(), memory, nullptr)) {
      state.SkipWithError(ArchiveErrorText(ArchiveFailure()));
      break;
    }
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.size));
}

// A JPEG picture: nearly every symbol a literal, the case of the show's own pictures.
const BenchArchive& LiteralsFixture() {
  // Shared by the read and check benchmarks, so both measure the same 374700-byte entry.
  static const BenchArchive archive = Fixture("unrarkit_Folder_Archive.rar", "G070-Cliff\\image.jpg", 374700);
  return archive;
}
void BM_ReadLiterals(benchmark::State& state) { ReadBench(state, LiteralsFixture(), nullptr); }
void BM_CheckLiterals(benchmark::State& state) { CheckBench(state, LiteralsFixture()); }
void BM_ReadMultimediaFixture(benchmark::State& state) {
  static const BenchArchive archive = Fixture("zxtune_mm.rar", "1.M", 99072);
  ReadBench(state, archive, nullptr);
}

void BM_ReadLz(benchmark::State& state) {
  // Never forces LZ coding, so the LZ decoder is measured even where a multimedia trial would win.
  static const BenchArchive archive = MakeArchive("lz", LzData(), MultimediaChoice::Never, nullptr);
  ReadBench(state, archive, nullptr);
}
void BM_ReadMultimedia(benchmark::State& state) {
  // Always forces multimedia coding of the PCM.
  static const BenchArchive archive = MakeArchive("mm", PcmData(), MultimediaChoice::Always, nullptr);
  ReadBench(state, archive, nullptr);
}
void BM_ReadLzEnciphered(benchmark::State& state) {
  // Same data and coding as BM_ReadLz with a password, so the difference between the two is the
  // cost of deciphering.
  static const BenchArchive archive = MakeArchive("lz-enc", LzData(), MultimediaChoice::Never, "kelvarin");
  ReadBench(state, archive, "kelvarin");
}
void BM_ReadMultimediaEnciphered(benchmark::State& state) {
  static const BenchArchive archive = MakeArchive("mm-enc", PcmData(), MultimediaChoice::Always, "kelvarin");
  ReadBench(state, archive, "kelvarin");
}

// Deciphers 1 MiB in place in 16-byte blocks, with the key set once before timing; the buffer is
// deciphered again each pass, so only the speed is meaningful.
void BM_DecipherBlocks(benchmark::State& state) {
  Bytes buffer(1 << 20, 0x5A);
  SetCipherKey("kelvarin");
  for (auto _ : state) {
    for (std::size_t i = 0; i < buffer.size(); i += 16) DecipherBlock(buffer.data() + i);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// CRC-32 of the 6 MiB LZ data from the usual all-ones start value.
void BM_Crc32(benchmark::State& state) {
  const Bytes& data = LzData();
  for (auto _ : state)
    benchmark::DoNotOptimize(Crc32Update(0xFFFFFFFFu, data.data(), static_cast<std::uint32_t>(data.size())));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Whole-entry reads report in milliseconds; the cipher and CRC loops below report in microseconds.
BENCHMARK(BM_ReadLiterals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckLiterals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMultimediaFixture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMultimedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLzEnciphered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMultimediaEnciphered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crc32)->Unit(benchmark::kMicrosecond);

}  // namespace
