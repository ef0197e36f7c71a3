#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "archive/unpack.h"
#include "archive/write_tables.h"

namespace {

// The header's bytes as the reader's packed input.
struct HeaderBytes {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos = 0;
  static std::uint32_t Read(void* context, std::uint8_t* dest, std::uint32_t count) {
    auto* h = static_cast<HeaderBytes*>(context);
    const std::size_t n = std::min<std::size_t>(count, h->bytes->size() - h->pos);
    std::memcpy(dest, h->bytes->data() + h->pos, n);
    h->pos += n;
    return static_cast<std::uint32_t>(n);
  }
};

// Reads one header with the reader's table reader, starting from `previous`.
bool ReadWithReader(const std::vector<std::uint8_t>& bytes, const std::uint8_t* previous,
                    std::uint8_t* lengths, bool& audio, std::uint32_t& channels) {
  std::memcpy(Unpacker.previousLengths, previous, AllLengths);
  Unpacker.currentChannel = 0;
  HeaderBytes source{&bytes};
  Unpacker.input.Start(PackedReader{HeaderBytes::Read, &source});
  if (!ReadCodeTables()) return false;
  std::memcpy(lengths, Unpacker.previousLengths, AllLengths);
  audio = Unpacker.audioMode;
  channels = Unpacker.channelCount;
  return true;
}

// Lengths with the runs the run-length codes have boundaries at: zeros 1..2, 3..10,
// 11..138 and beyond; repeats of 2..9; and lone values.
std::vector<std::uint8_t> RunLengths(std::mt19937& rng, int size) {
  std::vector<std::uint8_t> out;
  const int runs[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 138, 139, 140, 149, 200};
  while (static_cast<int>(out.size()) < size) {
    const int run = runs[rng() % 15];
    const std::uint8_t value = rng() % 3 == 0 ? 0 : static_cast<std::uint8_t>(1 + rng() % 15);
    out.insert(out.end(), static_cast<std::size_t>(run), value);
  }
  out.resize(static_cast<std::size_t>(size));
  return out;
}

}  // namespace

TEST(WriterTableHeader, ReaderRebuildsTheLengthsPlainAndDelta) {
  std::mt19937 rng(3);
  const rarw::TableShape shapes[] = {{false, 1}, {true, 1}, {true, 2}, {true, 3}, {true, 4}};
  int deltaHeaders = 0;
  for (int round = 0; round < 40; ++round) {
    for (const rarw::TableShape& shape : shapes) {
      const int size = shape.Size();
      rarw::PreviousLengths previous;
      std::uint8_t readerPrevious[AllLengths] = {};
      // Half the rounds start from earlier lengths (delta coding may be chosen).
      if (round % 2) {
        const auto earlier = RunLengths(rng, AllLengths);
        std::memcpy(previous.lengths, earlier.data(), AllLengths);
        std::memcpy(readerPrevious, earlier.data(), AllLengths);
        previous.validSize = AllLengths;
      }
      auto lengths = RunLengths(rng, size);
      if (round % 4 == 1)  // close to the previous set, where delta coding pays
        for (int i = 0; i < size; ++i)
          lengths[static_cast<std::size_t>(i)] = rng() % 8 ? previous.lengths[i] : lengths[static_cast<std::size_t>(i)];
      rarw::BitWriter out;
      rarw::WriteTableHeader(out, shape, lengths.data(), previous);
      const std::vector<std::uint8_t> bytes = out.Finish();
      std::uint8_t read[AllLengths];
      bool audio = false;
      std::uint32_t channels = 0;
      ASSERT_TRUE(ReadWithReader(bytes, readerPrevious, read, audio, channels));
      EXPECT_EQ(audio, shape.audio);
      if (shape.audio) {
        EXPECT_EQ(channels, static_cast<std::uint32_t>(shape.channels));
      }
      deltaHeaders += (bytes[0] >> 6) & 1;
      ASSERT_EQ(0, std::memcmp(read, lengths.data(), static_cast<std::size_t>(size)))
          << "round " << round << " size " << size;
      EXPECT_EQ(previous.validSize, size);
    }
  }
  EXPECT_GT(deltaHeaders, 0);  // the delta path was taken, and read back right
}
