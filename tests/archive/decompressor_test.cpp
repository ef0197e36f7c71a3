// The decompressor on streams written symbol by symbol: each kind of symbol, the window's
// wrap, the multimedia mode, solid continuation, and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "archive/audio_predictor.h"
#include "archive/decode_table.h"
#include "archive/reader.h"
#include "tests/archive/archive_builder.h"
#include "tests/archive/stream_builder.h"

namespace {

Bytes Repeat(const std::string& text, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), text.begin(), text.end());
  return out;
}

Bytes Pseudorandom(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Reads `content` back out of a one-entry archive holding `stream`.
ReadResult RoundTrip(const Bytes& stream, const Bytes& content) {
  const TempFile file(ArchiveBuilder().Add(PackedEntry("entry", stream, content)).bytes());
  return ReadEntry(file.path(), "entry");
}

void ExpectDecodes(const Bytes& stream, const Bytes& content) {
  const ReadResult r = RoundTrip(stream, content);
  ASSERT_EQ(r.ok, 1) << ArchiveErrorText(ArchiveFailure());
  EXPECT_EQ(r.data, content);
}

TEST(Decompressor, MatchesOfEveryKind) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes content;
  };
  const Bytes abc = ToBytes("abcdefgh");
  const Bytes far = Pseudorandom(0x2000, 1);      // a distance of 0x2000 earns one more byte
  const Bytes farther = Pseudorandom(0x40000, 2);  // 0x40000 earns two
  auto then = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // What a match appends, byte by byte as the window does it.
  auto copied = [](Bytes b, std::size_t length, std::size_t distance) {
    for (std::size_t i = 0; i < length; ++i) b.push_back(b[b.size() - distance]);
    return b;
  };
  const Case cases[] = {
      {"literals", StreamBuilder().LzTables().Literals(abc).Finish(), abc},
      {"distance 1 repeats a byte", StreamBuilder().LzTables().Literal('x').Match(10, 1).Finish(), Bytes(11, 'x')},
      {"overlapping pattern", StreamBuilder().LzTables().Literals(ToBytes("ab")).Match(7, 2).Finish(), ToBytes("ababababa")},
      {"short match", StreamBuilder().LzTables().Literals(abc).ShortMatch(8).Finish(), then(abc, ToBytes("ab"))},
      {"256 repeats the last match", StreamBuilder().LzTables().Literals(abc).Match(3, 8).RepeatLast().Finish(),
       then(abc, ToBytes("abcdef"))},
      {"257 is the latest distance, 260 the fourth",
       StreamBuilder().LzTables().Literals(abc).Match(3, 8).ShortMatch(1).ShortMatch(2).ShortMatch(3)
           .OldDistance(4, 4).OldDistance(1, 2).Finish(),
       copied(copied(copied(copied(copied(copied(abc, 3, 8), 2, 1), 2, 2), 2, 3), 4, 8), 2, 8)},
      {"new distance 0x2000", StreamBuilder().LzTables().Literals(far).Match(259, 0x2000).Finish(),
       copied(far, 259, 0x2000)},
      {"new distance 0x40000", StreamBuilder().LzTables().Literals(farther).Match(260, 0x40000).Finish(),
       copied(farther, 260, 0x40000)},
      {"old distance of 0x101", StreamBuilder().LzTables().Literals(far).Match(5, 0x101).OldDistance(1, 258).Finish(),
       copied(copied(far, 5, 0x101), 258, 0x101)},
      {"old distance of 0x40000", StreamBuilder().LzTables().Literals(farther).Match(5, 0x40000).OldDistance(1, 260).Finish(),
       copied(copied(farther, 5, 0x40000), 260, 0x40000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectDecodes(c.stream, c.content);
  }
}

TEST(Decompressor, TableSwitchesKeepTheWindow) {
  // Plain lengths, then lengths sent as differences to the previous ones, then multimedia
  // mode, then LZ again with a match reaching back over all of it.
  StreamBuilder b;
  b.LzTables().Literals(ToBytes("plain ")).NewTables().LzTables(true).Literals(ToBytes("delta "));
  b.NewTables().AudioTables(3);
  const Bytes audio = ToBytes("audio in three channels ");
  for (std::uint8_t byte : audio) b.AudioByte(byte);
  b.NewTables().LzTables(true).Match(6, 36);
  ExpectDecodes(b.Finish(), ToBytes("plain delta audio in three channels plain "));
}

TEST(Decompressor, MultimediaModeRoundTripsEveryChannelCount) {
  Bytes pcm;  // a 16-bit stereo sine, the kind of data the mode is for
  for (int i = 0; i < 20000; ++i) {
    const int v = static_cast<int>(12000 * std::sin(i * 0.05)) + (i % 7) * 30;
    pcm.push_back(static_cast<std::uint8_t>(v));
    pcm.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  for (unsigned channels = 1; channels <= 4; ++channels) {
    SCOPED_TRACE(channels);
    ExpectDecodes(EncodeAudio(pcm, channels), pcm);
  }
}

TEST(Decompressor, FlushesInOrderAcrossTheWindowWrap) {
  const Bytes content = Pseudorandom(0x100000 + 70000, 3);
  ExpectDecodes(StreamBuilder().LzTables().Literals(content).Finish(), content);
  Bytes text = Repeat("window wrap with matches, ", 50000);
  text.insert(text.end(), content.begin(), content.begin() + 5000);
  ExpectDecodes(EncodeLz(text), text);
}

TEST(Decompressor, EmptyEntryStillReadsItsTableHeader) {
  ExpectDecodes(StreamBuilder().LzTables().Finish(), {});
  const ReadResult r = RoundTrip({}, {});
  EXPECT_EQ(r.ok, 0) << "no table header at all";
}

TEST(Decompressor, SolidEntriesContinueTheWindowAndTables) {
  const Bytes first = ToBytes("shared words and more shared words");
  const Bytes second = ToBytes("more shared words!");
  const Bytes firstStream = StreamBuilder().LzTables().Literals(first).Finish();
  // The second entry has no table header: it goes on with the first one's tables.
  const Bytes secondStream = StreamBuilder().Match(17, 17).Literal('!').Finish();
  EntrySpec continued = PackedEntry("second", secondStream, second);
  continued.flags |= 0x0010;
  EntrySpec firstEntry = PackedEntry("first", firstStream, first);
  firstEntry.flags |= 0x0010;  // the first entry of a read starts afresh whatever its flag says
  const TempFile file(ArchiveBuilder(true).Add(firstEntry).Add(StoredEntry("stored", second)).Add(continued).bytes());
  for (int i = 0; i < 2; ++i) {
    const ReadResult r = ReadEntry(file.path(), "second");
    ASSERT_EQ(r.ok, 1) << ArchiveErrorText(ArchiveFailure());
    EXPECT_EQ(r.data, second);
  }
  EXPECT_EQ(ReadEntry(file.path(), "first").data, first);
  // Without its predecessor (a non-solid archive skips it) the entry cannot come out right.
  const TempFile alone(ArchiveBuilder(false).Add(firstEntry).Add(continued).bytes());
  EXPECT_EQ(ReadEntry(alone.path(), "second").ok, 0);
}

TEST(Decompressor, DamagedStreamsFailCleanly) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes content;
  };
  const Case cases[] = {
      {"repeat-previous as the first code length",
       StreamBuilder().TableHeaderStart(false, false).CodeLengthSymbol(16).Bits(0, 2).Finish(), ToBytes("a")},
      {"stream ends early", StreamBuilder().LzTables().Literals(ToBytes("abc")).Finish(), ToBytes("abcdef")},
      // Repeating a match of length 0 produces nothing: only the end of the input stops it.
      {"symbols that produce nothing", [] {
         StreamBuilder b;
         b.LzTables();
         for (int i = 0; i < 5000; ++i) b.RepeatLast();
         return b.Finish();
       }(), ToBytes("never")},
      {"table switches until the input ends", [] {
         StreamBuilder b;
         b.LzTables();
         for (int i = 0; i < 40; ++i) b.NewTables().LzTables();
         return b.Finish();
       }(), ToBytes("never")},
      {"a match beyond the entry's size", StreamBuilder().LzTables().Literal('a').Match(100, 1).Finish(), ToBytes("aaaaa")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = RoundTrip(c.stream, c.content);
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(r.dataNull);
    EXPECT_EQ(r.size, 0u);
  }
}

// Long stretches of one error, and noise, drive the weights to both ends of -17..16 and
// never beyond.
TEST(AudioPredictor, WeightsReachButNeverLeaveTheirRange) {
  std::mt19937 rng(11);
  for (bool noise : {false, true}) {
    AudioChannel v{};
    int delta = 0, lowest = 0, highest = 0;
    for (int i = 0; i < 200000; ++i) {
      DecodeAudioByte(v, delta, noise ? rng() & 0xFF : 0x80);
      for (int k : {v.K1, v.K2, v.K3, v.K4, v.K5}) {
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
      }
    }
    EXPECT_EQ(lowest, -17) << noise;
    EXPECT_EQ(highest, 16) << noise;
  }
}

// The look-up of the first bits must give exactly what the comparison tree gives, for any
// code lengths, complete or not.
TEST(DecodeTable, QuickLookUpAgreesWithTheTree) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t count = round % 2 ? 298 : 19 + rng() % 280;
    std::uint8_t lengths[MaxTableSymbols];
    const std::uint32_t maxLength = 1 + rng() % 15;
    for (std::uint32_t i = 0; i < count; ++i) lengths[i] = static_cast<std::uint8_t>(rng() % (maxLength + 1));
    if (round % 5 == 0) lengths[rng() % count] = static_cast<std::uint8_t>(16 + rng() % 16);  // high bits ignored
    DecodeTable table;
    BuildDecodeTable(lengths, table, count);
    for (std::uint32_t bits = 0; bits < 0x10000; bits += 1 + (round & 1)) {
      BitCursor cursor{};
      cursor.bits = std::uint64_t(bits) << 48;
      cursor.count = 64;
      const std::uint32_t symbol = DecodeSymbol(cursor, table);
      const TreeResult tree = DecodeByTree(table, bits);
      ASSERT_EQ(symbol, tree.symbol) << round << " " << bits;
      ASSERT_EQ(64 - cursor.count, tree.length) << round << " " << bits;
    }
  }
}

}  // namespace
