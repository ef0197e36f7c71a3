// The fast decoder against the slow reference decoder: on every compressed entry of the
// fixtures, on random streams of every kind of symbol (solid chains, table switches, the
// multimedia mode, the window's wrap), and on damaged and random bytes. Both must succeed or
// fail alike, give the same bytes, and leave the same state for the next entry of a chain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "archive/cipher.h"
#include "archive/crc32.h"
#include "archive/entry_list.h"
#include "archive/unpack.h"
#include "tests/archive/reference_decoder.h"
#include "tests/archive/stream_builder.h"

namespace {

struct ChainEntry {
  Bytes stream;
  std::uint32_t unpSize;
  bool solid;
  bool wanted;
};

struct VectorReader {
  const Bytes* bytes;
  std::size_t pos = 0;
  static std::uint32_t Read(void* context, std::uint8_t* dest, std::uint32_t count) {
    auto* r = static_cast<VectorReader*>(context);
    const std::size_t n = std::min<std::size_t>(count, r->bytes->size() - r->pos);
    std::memcpy(dest, r->bytes->data() + r->pos, n);
    r->pos += n;
    return static_cast<std::uint32_t>(n);
  }
};

// A wanted entry's bytes are counted and summed as they leave the window; with `checkOnly`
// they go nowhere else.
struct FastResult {
  bool ok;
  Bytes out;  // empty when only checked
  std::uint32_t written = 0;
  std::uint32_t crc = 0xFFFFFFFFu;
};

FastResult FastDecode(const ChainEntry& e, bool checkOnly) {
  VectorReader reader{&e.stream};
  FastResult r;
  r.out.assign(std::max<std::uint32_t>(e.unpSize, 1), 0);
  const UnpackOutput sink{e.wanted && !checkOnly ? r.out.data() : nullptr, &r.written, e.unpSize,
                          e.wanted ? &r.crc : nullptr};
  r.ok = Unpack(e.unpSize, e.solid, sink, PackedReader{VectorReader::Read, &reader});
  r.out.resize(e.wanted && !checkOnly ? r.written : 0);
  return r;
}

void ExpectSameChannel(const ReferenceChannel& r, const AudioChannel& v, const std::string& what) {
  EXPECT_EQ(r.K1, v.K1) << what;
  EXPECT_EQ(r.K2, v.K2) << what;
  EXPECT_EQ(r.K3, v.K3) << what;
  EXPECT_EQ(r.K4, v.K4) << what;
  EXPECT_EQ(r.K5, v.K5) << what;
  EXPECT_EQ(r.D1, v.D1) << what;
  EXPECT_EQ(r.D2, v.D2) << what;
  EXPECT_EQ(r.D3, v.D3) << what;
  EXPECT_EQ(r.D4, v.D4) << what;
  EXPECT_EQ(r.LastDelta, v.LastDelta) << what;
  for (int m = 0; m < 11; ++m) EXPECT_EQ(r.Dif[m], CandidateError(v, m)) << what << ", candidate " << m;
  EXPECT_EQ(v.difOther[3], 0) << what;
  EXPECT_EQ(r.ByteCount, v.ByteCount) << what;
  EXPECT_EQ(r.LastChar, v.LastChar) << what;
}

// The state the next entry of a chain starts from.
void ExpectSameState(const ReferenceState& ref, const std::string& what) {
  const UnpackState& u = Unpacker;
  ASSERT_EQ(std::memcmp(ref.window.data(), u.window, WindowSize), 0) << what << ": window";
  EXPECT_EQ(ref.writePos & WindowMask, u.writePos & WindowMask) << what;
  EXPECT_EQ(ref.flushedPos, u.flushedPos) << what;
  EXPECT_EQ(std::memcmp(ref.previousLengths, u.previousLengths, sizeof ref.previousLengths), 0) << what;
  EXPECT_EQ(std::memcmp(ref.oldDistances, u.oldDistances, sizeof ref.oldDistances), 0) << what;
  EXPECT_EQ(ref.oldDistanceIndex, u.oldDistanceIndex) << what;
  EXPECT_EQ(ref.lastDistance, u.lastDistance) << what;
  EXPECT_EQ(ref.lastLength, u.lastLength) << what;
  EXPECT_EQ(ref.audioMode, u.audioMode) << what;
  EXPECT_EQ(ref.currentChannel, u.currentChannel) << what;
  EXPECT_EQ(ref.channelDelta, u.channelDelta) << what;
  if (ref.audioMode) {
    EXPECT_EQ(ref.channelCount, u.channelCount) << what;
  }
  for (std::uint32_t c = 0; c < MaxChannels; ++c) ExpectSameChannel(ref.channels[c], u.channels[c], what);
}

// Runs a chain through both decoders; returns how many entries decoded successfully. Every
// other entry is only checked (counted and summed, not copied out), which must leave the
// same state and give the count and CRC-32 of the reference's bytes.
std::size_t ExpectAgreement(const std::vector<ChainEntry>& chain, const std::string& what) {
  EXPECT_TRUE(AllocateWindow());
  ReferenceDecoder reference;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const bool checkOnly = i % 2 == 1;
    const std::string step = what + ", entry " + std::to_string(i) + (checkOnly ? " (checked only)" : "");
    Bytes refOut;
    const bool refOk = reference.Decode(chain[i].stream, chain[i].unpSize, chain[i].solid,
                                        chain[i].wanted ? &refOut : nullptr);
    const FastResult fast = FastDecode(chain[i], checkOnly);
    EXPECT_EQ(refOk, fast.ok) << step;
    if (!refOk || !fast.ok) return i;
    EXPECT_EQ(refOut.size(), fast.written) << step;
    EXPECT_EQ(Crc32UpdateBySlices(0xFFFFFFFFu, refOut.data(), static_cast<std::uint32_t>(refOut.size())), fast.crc)
        << step;
    if (!checkOnly) {
      EXPECT_TRUE(refOut == fast.out) << step;
    }
    ExpectSameState(reference.state(), step);
    if (testing::Test::HasFailure()) return i;
  }
  return chain.size();
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Deciphers whole blocks of an entry's packed bytes, as the reader does.
Bytes Decipher(Bytes packed, const char* password, const CipherKeyWords& keys) {
  SetCipherKey(password, keys);
  for (std::size_t i = 0; i + 16 <= packed.size(); i += 16) DecipherBlock(packed.data() + i);
  return packed;
}

TEST(DecoderAgreement, EveryCompressedFixtureEntry) {
  const std::string dir = KELVARIN_FIXTURE_DIR "/rar/";
  std::size_t decoded = 0;
  for (const char* name : {"junrar_BoatModernEnglish-audio-text-unpack20.rar",
                           "junrar_BoatModernEnglish-regular-unpack20.rar", "junrar_rar20-password-compressed.rar",
                           "rarfile_rar2-unix-owner.rar", "rarfile_rar202-comment-nopsw.rar",
                           "rarfile_rar202-comment-psw.rar", "sharpcompress_Rar2.rar", "unrarkit_Folder_Archive.rar",
                           "zxtune_AY.RAR", "zxtune_mm.rar", "zxtune_test_v2.rar", "zxtune_test_v2solid5.rar",
                           "libarchive_test_read_format_rar_unicode.rar"}) {
    ArchiveListing listing;
    ASSERT_TRUE(ListArchiveEntries((dir + name).c_str(), listing)) << name;
    const Bytes file = ReadFile(dir + name);
    std::vector<ChainEntry> chain;
    bool decodedBefore = false;
    for (const ArchiveEntryInfo& e : listing.entries) {
      if (e.directory || e.method == 0x30 || e.unpVer < 13 || e.unpVer > 20) continue;
      if (!listing.solidArchive) decodedBefore = false;
      Bytes packed(file.begin() + e.dataStart, file.begin() + e.dataStart + e.packSize);
      if (e.enciphered && e.unpVer == 20) packed = Decipher(packed, "password", StandardKeyWords);
      chain.push_back({packed, e.unpSize, e.solid && decodedBefore, true});
      decodedBefore = true;
      if (!listing.solidArchive) {
        decoded += ExpectAgreement(chain, name + (": " + DisplayName(e.name)));
        chain.clear();
      }
    }
    decoded += ExpectAgreement(chain, name);
  }
  EXPECT_GE(decoded, 40u);
}

// Random streams of every symbol, written with their exact output length.
class RandomStream {
 public:
  explicit RandomStream(unsigned seed) : rng_(seed) {}

  // Appends about `bytes` of output, in the mode the tables are in.
  void Content(std::size_t bytes) {
    const std::size_t target = produced_ + bytes;
    while (produced_ < target) {
      if (audio_) {
        b_.AudioByte(static_cast<std::uint8_t>(wave_ += 3 + rng_() % 5));
        ++produced_;
        continue;
      }
      const unsigned kind = rng_() % 100;
      if (kind < 55 || produced_ == 0) {
        b_.Literal(static_cast<std::uint8_t>(rng_() % (kind < 30 ? 256 : 8)));
        ++produced_;
      } else if (kind < 75) {
        // Distances of every slot: near, far, beyond what was written, up to the window.
        const std::uint32_t distance = Pick({1, 2, 3, 7, 8, 9, 64, 300, 0x2000, 0x2001, 0x40000, 0xFFFFF, 0x100000});
        const std::uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000);
        Length(3 + bonus + rng_() % (256), distance);
      } else if (kind < 82) {
        const std::uint32_t distance = 1 + rng_() % 256;
        b_.ShortMatch(distance);
        distances_[index_++ & 3] = distance;
        NoteLength(2);
      } else if (kind < 92 && matches_ > 0) {
        const unsigned back = 1 + rng_() % 4;
        const std::uint32_t distance = distances_[(index_ - back) & 3];
        const std::uint32_t bonus = (distance >= 0x2000) + (distance >= 0x40000) + (distance >= 0x101);
        const std::uint32_t length = 2 + bonus + rng_() % 256;
        b_.OldDistance(back, length);
        distances_[index_++ & 3] = distance;
        NoteLength(length);
      } else if (kind < 97 && matches_ > 0) {
        b_.RepeatLast();
        distances_[index_ & 3] = distances_[(index_ - 1) & 3];
        ++index_;
        produced_ += lastLength_;
      } else {
        b_.Literal(static_cast<std::uint8_t>(rng_()));
        ++produced_;
      }
    }
  }
  void SwitchTables() {
    b_.NewTables();
    const bool keep = rng_() % 2;
    if (rng_() % 3 == 0) {
      audio_ = true;
      b_.AudioTables(1 + rng_() % 4, keep);
    } else {
      audio_ = false;
      b_.LzTables(keep);
    }
  }
  void Start() {
    audio_ = rng_() % 4 == 0;
    if (audio_) b_.AudioTables(1 + rng_() % 4);
    else b_.LzTables();
  }
  // Closes the current entry of a chain: its stream and its exact size.
  ChainEntry TakeEntry(bool solid) {
    ChainEntry e{b_.TakeEntry(), static_cast<std::uint32_t>(produced_ - entryStart_), solid, rng_() % 3 != 0};
    entryStart_ = produced_;
    return e;
  }
  std::mt19937& rng() { return rng_; }

 private:
  std::uint32_t Pick(std::initializer_list<std::uint32_t> values) {
    const std::uint32_t v = values.begin()[rng_() % values.size()];
    return v > 16 && rng_() % 2 ? v - rng_() % 16 : v;
  }
  void Length(std::uint32_t length, std::uint32_t distance) {
    b_.Match(length, distance);
    distances_[index_++ & 3] = distance;
    NoteLength(length);
  }
  void NoteLength(std::uint32_t length) {
    lastLength_ = length;
    produced_ += length;
    ++matches_;
  }

  std::mt19937 rng_;
  StreamBuilder b_;
  bool audio_ = false;
  std::uint8_t wave_ = 0;
  std::size_t produced_ = 0, entryStart_ = 0, matches_ = 0;
  std::uint32_t lastLength_ = 0, distances_[4] = {}, index_ = 0;
};

std::vector<ChainEntry> RandomChain(unsigned seed, std::size_t entries, std::size_t maxBytes) {
  RandomStream s(seed);
  s.Start();
  std::vector<ChainEntry> chain;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t parts = 1 + s.rng()() % 4;
    for (std::size_t p = 0; p < parts; ++p) {
      s.Content(s.rng()() % (maxBytes / parts + 1));
      if (p + 1 < parts || s.rng()() % 4 == 0) s.SwitchTables();  // the last one trails the entry
    }
    chain.push_back(s.TakeEntry(i > 0));
  }
  return chain;
}

TEST(DecoderAgreement, RandomSolidChains) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const std::vector<ChainEntry> chain = RandomChain(seed, 1 + seed % 5, seed % 10 == 0 ? 300000 : 20000);
    EXPECT_EQ(ExpectAgreement(chain, "seed " + std::to_string(seed)), chain.size());
  }
}

TEST(DecoderAgreement, AcrossTheWindowWrapAndFlushes) {
  // More than the window in one entry and across a chain, with matches reaching the far end.
  for (unsigned seed : {101u, 102u}) {
    const std::vector<ChainEntry> chain = RandomChain(seed, 3, 1400000);
    EXPECT_EQ(ExpectAgreement(chain, "seed " + std::to_string(seed)), chain.size());
  }
}

TEST(DecoderAgreement, DamagedAndRandomStreams) {
  std::mt19937 rng(5);
  for (unsigned seed = 200; seed < 400; ++seed) {
    std::vector<ChainEntry> chain = RandomChain(seed, 1 + seed % 3, 6000);
    for (ChainEntry& e : chain) {
      switch (rng() % 5) {
        case 0:  // flipped bits
          for (int k = 0; k < 3 && !e.stream.empty(); ++k) e.stream[rng() % e.stream.size()] ^= 1u << (rng() % 8);
          break;
        case 1: e.stream.resize(e.stream.size() * (rng() % 100) / 100); break;  // cut short
        case 2: e.unpSize += rng() % 300; break;                                // claims more
        case 3: e.unpSize -= std::min<std::uint32_t>(e.unpSize, rng() % 300); break;  // claims less
        default:  // noise
          for (std::uint8_t& b : e.stream) b = static_cast<std::uint8_t>(rng());
      }
    }
    ExpectAgreement(chain, "seed " + std::to_string(seed));
    if (HasFailure()) break;
  }
}

}  // namespace
