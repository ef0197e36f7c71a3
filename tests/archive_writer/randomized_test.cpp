/*
 * Builds archives from random entries and random writer options, saves each one, and reads every
 * entry back, comparing the bytes. RandomContent mixes runs, back-copies, repeats of the last
 * copy, noise, sampled waves and text, so each round touches many coding choices. The fixed
 * generator seed makes every round reproducible.
 */
#include <gtest/gtest.h>

#include <random>

#include "sample_data.h"

namespace {

// Data built from pieces that drive every coding path: runs (distance 1), copies from
// near and far back (old distances, length bonuses), repeats of the last copy, short
// pairs, noise, and sampled waves (multimedia).
Bytes RandomContent(std::mt19937& rng, std::size_t size) {
  Bytes out;
  std::size_t lastFrom = 0, lastLength = 0;
  while (out.size() < size) {
    const std::size_t left = size - out.size();
    // Each piece is 1 to 600 bytes, cut to what is still missing, and every case below keeps
    // within it, so out never grows past size.
    const std::size_t piece = std::min<std::size_t>(left, 1 + rng() % 600);
    switch (rng() % 7) {
      case 0:
        out.insert(out.end(), piece, static_cast<std::uint8_t>(rng()));
        break;
      case 1:
      case 2:
        if (!out.empty()) {
          // Half the copies come from at most 300 back and half from anywhere. The outer modulo
          // keeps distance in 1..out.size(). A distance shorter than the piece makes the copy read
          // bytes it has just written, which gives a repeating pattern.
          const std::size_t distance = 1 + (rng() % 2 ? rng() % 300 : rng() % out.size()) % out.size();
          lastFrom = out.size() - distance;
          lastLength = piece;
          for (std::size_t i = 0; i < piece; ++i) out.push_back(out[lastFrom + i]);
        }
        break;
      case 3:
        // Repeats the previous copy's source and length, capped at what is left.
        if (lastLength && lastFrom + lastLength <= out.size())
          for (std::size_t i = 0; i < std::min(lastLength, left); ++i) out.push_back(out[lastFrom + i]);
        break;
      case 4: {
        const Bytes noise = NoiseBytes(piece, static_cast<std::uint32_t>(rng()));
        out.insert(out.end(), noise.begin(), noise.end());
        break;
      }
      case 5: {
        const Bytes wave = Pcm8(piece, 1 + static_cast<int>(rng() % 4), static_cast<std::uint32_t>(rng()));
        // Pcm8 returns piece frames of up to 4 channels each, so only its first piece bytes are
        // taken.
        out.insert(out.end(), wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(std::min(piece, wave.size())));
        break;
      }
      default: {
        const Bytes text = TextLike(piece, static_cast<std::uint32_t>(rng()));
        out.insert(out.end(), text.begin(), text.end());
      }
    }
  }
  out.resize(size);
  return out;
}

}  // namespace

// Many small archives with random contents and options, each read back whole.
TEST(WriterRandomized, ArchivesOfRandomContentAndOptionsReadBack) {
  std::mt19937 rng(2026);
  const MultimediaChoice choices[] = {MultimediaChoice::Automatic, MultimediaChoice::Always,
                                      MultimediaChoice::Never};
  for (int round = 0; round < 80; ++round) {
    std::vector<WriterEntry> entries(1 + rng() % 6);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      entries[i].name = std::to_string(i) + ".bin";
      // One entry in ten may reach 300000 bytes, and the rest stay under 12000.
      const std::size_t size = rng() % 10 == 0 ? rng() % 300000 : rng() % 12000;
      entries[i].data = RandomContent(rng, size);
    }
    WriterOptions options;
    options.level = static_cast<int>(rng() % 6);
    options.solid = rng() % 2;
    options.password = rng() % 2 ? std::to_string(1000 + rng() % 1000) : std::string();
    options.multimedia = choices[rng() % 3];
    options.altMarker = rng() % 4 == 0;
    Bytes archive;
    std::string error;
    ASSERT_TRUE(WriteArchive(entries, options, archive, error)) << error;
    const std::string path = SaveArchive(archive);
    // Going in reverse makes a solid reader decode every earlier entry before the one asked for.
    for (std::size_t i = entries.size(); i-- > 0;) {
      Bytes out;
      ASSERT_TRUE(ReadBack(path, entries[i].name, options.password.c_str(), out))
          << "round " << round << " entry " << i << ": " << ArchiveErrorText(ArchiveFailure());
      ASSERT_EQ(out, entries[i].data) << "round " << round << " entry " << i;
    }
  }
}
