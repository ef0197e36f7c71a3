/*
 * Produces the deterministic inputs the writer tests use, and the helpers that put an archive on
 * disk and take one entry back out. Each generator runs its own xorshift state from a seed, so
 * equal seeds give equal bytes.
 */
#include "sample_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Xorshift32 with shifts 13, 17 and 5. A zero state would stay zero, which is why every generator
// starts from seed | 1.
std::uint32_t Next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The archives a test process wrote, removed when it ends.
struct SavedArchives {
  std::vector<std::string> paths;
  // Runs at static destruction. A path saved twice is removed once, and the second remove's
  // failure is ignored.
  ~SavedArchives() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};
SavedArchives savedArchives;
}  // namespace

Bytes TextLike(std::size_t size, std::uint32_t seed) {
  static const char* kWords[] = {"the ", "archive ", "window ", "solid ", "entry ",
                                 "texture ", "match ", "of ", "and ", "scene ",
                                 "light\n", "sphere, ", "table ", "distance "};
  Bytes out;
  std::uint32_t state = seed | 1;
  while (out.size() < size) {
    const char* w = kWords[Next(state) % 14];
    // The last word may be cut short so the output is exactly size bytes. One time in seven, a
    // digit follows the word.
    for (; *w && out.size() < size; ++w) out.push_back(static_cast<std::uint8_t>(*w));
    if (Next(state) % 7 == 0 && out.size() < size) out.push_back('0' + Next(state) % 10);
  }
  return out;
}

Bytes NoiseBytes(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  std::uint32_t state = seed | 1;
  for (auto& b : out) b = static_cast<std::uint8_t>(Next(state) >> 11);
  return out;
}

Bytes Pcm16(std::size_t frames, int channels, std::uint32_t seed) {
  Bytes out;
  std::uint32_t state = seed | 1;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = static_cast<double>(i) / 44100.0;
      // Channel c gets a 220 + 110c Hz tone over a shared 331 Hz tone at 44100 samples per second,
      // plus noise of -32..31. The peak of 9000 + 4000 + 32 fits in 16 bits.
      const double v = 9000 * std::sin(2 * M_PI * (220 + 110 * c) * t) +
                       4000 * std::sin(2 * M_PI * 331 * t) + static_cast<int>(Next(state) % 64) - 32;
      const auto s = static_cast<std::int16_t>(v);
      out.push_back(static_cast<std::uint8_t>(s & 0xFF));
      out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
  }
  return out;
}

Bytes Pcm8(std::size_t frames, int channels, std::uint32_t seed) {
  Bytes out;
  std::uint32_t state = seed | 1;
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out.push_back(static_cast<std::uint8_t>(
          128 + 90 * std::sin(0.01 * static_cast<double>(i) * (c + 1)) + Next(state) % 5));
  return out;
}

std::string SaveArchive(const Bytes& archive, const std::string& suffix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + suffix + ".rar";
  // Parameterised suite and test names contain '/', which would otherwise read as a folder.
  for (char& c : name)
    if (c == '/') c = '_';
  // In the test temporary folder, not wherever the tests happen to be started from, and
  // under the process id: other test runs on the machine use the same folder and names.
  name = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  // The path is recorded before the file is opened, so a half-written file is removed too. A
  // second save in the same test with the same suffix overwrites the first.
  savedArchives.paths.push_back(name);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (!f) return name;
  EXPECT_EQ(std::fwrite(archive.data(), 1, archive.size(), f), archive.size());
  std::fclose(f);
  return name;
}

bool ReadBack(const std::string& path, const std::string& name, const char* password, Bytes& out,
              const CipherKeyWords& keys) {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  if (!ReadArchiveEntryWithKeys(&data, &size, name.c_str(), path.c_str(), password, keys))
    return false;
  // On success the reader returns a buffer of size bytes, which is freed here after copying.
  out.assign(data, data + size);
  std::free(data);
  return true;
}
