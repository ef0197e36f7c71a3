/*
 * Compresses a chain of entries over one shared history into one stream per entry. Tokenize runs a
 * single MatchFinder and OldDistanceState across all entries; with twoPass it runs a second time,
 * priced by the first run's LZ statistics. The tokens are cut into chunks of at most 4096 per
 * entry, and SplitIntoBlocks merges neighbouring chunks of the same mode while one table set costs
 * no more than two. One StreamWriter then walks the entries in order. Its block index, mode,
 * channel, tables and previous lengths carry over between entries, so each stream continues the
 * one before.
 */
#include "archive/write_stream.h"

#include <algorithm>
#include <cstddef>

#include "archive/write_audio.h"
#include "archive/write_bits.h"
#include "archive/write_format.h"
#include "archive/write_huffman.h"
#include "archive/write_tables.h"

namespace rarw {
namespace {

// Tokens weighed at a time when deciding whether new tables pay.
constexpr std::size_t kChunkTokens = 4096;
// Rough bits of the new-tables symbol itself.
constexpr std::uint64_t kSwitchBits = 8;

// An LZ frequency or length vector holds the main, distance and repeat tables back to back, in the
// same layout the header sends.
constexpr int kDistanceOffset = kMainSymbols;
constexpr int kRepeatOffset = kMainSymbols + kDistanceSymbols;

int FreqSize(int mode) { return mode == 0 ? kLzTableSize : kAudioSymbols * mode; }

TableShape ShapeOf(int mode) {
  TableShape shape;
  shape.audio = mode > 0;
  shape.channels = mode > 0 ? mode : 1;
  return shape;
}

// Audio tokens are counted in the table of the channel stored in their second field.
void CountToken(const CodedToken& t, int mode, std::vector<std::uint32_t>& freq) {
  if (mode > 0) {
    ++freq[static_cast<std::size_t>(kAudioSymbols * t.second + t.symbol)];
    return;
  }
  ++freq[t.symbol];
  if (t.symbol >= kFirstLengthSlot)
    ++freq[static_cast<std::size_t>(kDistanceOffset + t.second)];
  else if (t.symbol >= kFirstOldDistance && t.symbol < kFirstShortMatch)
    ++freq[static_cast<std::size_t>(kRepeatOffset + t.second)];
}

// Every table keeps a code for its new-tables symbol (a later block or the next solid
// entry may need it), and every audio table one other symbol (the harmless end symbol).
void ReserveCodes(int mode, std::vector<std::uint32_t>& freq) {
  if (mode == 0) {
    freq[kNewTables] = std::max<std::uint32_t>(freq[kNewTables], 1);
    return;
  }
  for (int c = 0; c < mode; ++c) {
    std::uint32_t* table = &freq[static_cast<std::size_t>(kAudioSymbols * c)];
    table[kAudioNewTables] = std::max<std::uint32_t>(table[kAudioNewTables], 1);
    // Giving symbol 0 a count ensures the table codes a byte symbol, which PutHarmless can use.
    if (std::all_of(table, table + 256, [](std::uint32_t f) { return f == 0; })) table[0] = 1;
  }
}

// Code lengths of a block (all its tables side by side, as in the header).
std::vector<std::uint8_t> BlockLengths(int mode, std::vector<std::uint32_t> freq) {
  // freq is taken by value, so the reserved counts shape the lengths without changing the caller's
  // counts.
  ReserveCodes(mode, freq);
  std::vector<std::uint8_t> lengths(freq.size(), 0);
  if (mode == 0) {
    BuildLimitedCodeLengths(freq.data(), kMainSymbols, kMaxCodeLength, lengths.data());
    BuildLimitedCodeLengths(freq.data() + kDistanceOffset, kDistanceSymbols, kMaxCodeLength,
                            lengths.data() + kDistanceOffset);
    BuildLimitedCodeLengths(freq.data() + kRepeatOffset, kRepeatLengthSymbols, kMaxCodeLength,
                            lengths.data() + kRepeatOffset);
  } else {
    for (int c = 0; c < mode; ++c)
      BuildLimitedCodeLengths(freq.data() + kAudioSymbols * c, kAudioSymbols, kMaxCodeLength,
                              lengths.data() + kAudioSymbols * c);
  }
  return lengths;
}

// Prices symbols plus a non-delta header. Extra bits are left out because they are the same
// however the tokens are split.
std::uint64_t BlockBits(int mode, const std::vector<std::uint32_t>& freq) {
  const std::vector<std::uint8_t> lengths = BlockLengths(mode, freq);
  return CodedBits(freq.data(), lengths.data(), static_cast<int>(freq.size())) +
         PlainTableHeaderBits(ShapeOf(mode), lengths.data());
}

struct Block {
  std::size_t first = 0;  // index of the first token
  int mode = 0;
  std::vector<std::uint32_t> freq;
  std::uint64_t bits = 0;
};

struct Chunk {
  std::size_t first, last;
  int mode;
};

// Works greedily: a chunk joins the last block only if the modes match and the joined cost is at
// most the two costs plus kSwitchBits. Example: current 10,000, alone 3,000 and together 12,990 ≤
// 13,008, so they merge. Chunks never cross entries, but blocks can.
std::vector<Block> SplitIntoBlocks(const std::vector<CodedToken>& tokens,
                                   const std::vector<Chunk>& chunks) {
  std::vector<Block> blocks;
  for (const Chunk& chunk : chunks) {
    std::vector<std::uint32_t> freq(static_cast<std::size_t>(FreqSize(chunk.mode)), 0);
    for (std::size_t t = chunk.first; t < chunk.last; ++t) CountToken(tokens[t], chunk.mode, freq);
    const std::uint64_t alone = BlockBits(chunk.mode, freq);
    if (!blocks.empty() && blocks.back().mode == chunk.mode) {
      Block& current = blocks.back();
      std::vector<std::uint32_t> merged = current.freq;
      for (std::size_t i = 0; i < merged.size(); ++i) merged[i] += freq[i];
      const std::uint64_t together = BlockBits(chunk.mode, merged);
      if (together <= current.bits + alone + kSwitchBits) {
        current.freq = std::move(merged);
        current.bits = together;
        continue;
      }
    }
    blocks.push_back({chunk.first, chunk.mode, std::move(freq), alone});
  }
  return blocks;
}

// Writes the tokens of the chain into per-entry streams.
class StreamWriter {
 public:
  StreamWriter(const std::vector<CodedToken>& tokens, const std::vector<Block>& blocks)
      : tokens_(tokens), blocks_(blocks) {}

  // next_ persists between calls, so entries must be written in order. Every block after the
  // chain's first is preceded by a new-tables symbol, placed in the stream of the entry where the
  // block starts. An entry that lies inside one block reports 0 table sets.
  std::vector<std::uint8_t> WriteEntry(std::size_t first, std::size_t last, bool padded,
                                       int& tableSets) {
    BitWriter out;
    tableSets = 0;
    for (std::size_t t = first; t < last; ++t) {
      if (next_ < blocks_.size() && blocks_[next_].first == t) {
        if (next_ > 0) PutSwitch(out);
        StartBlock(out, blocks_[next_++]);
        ++tableSets;
      }
      PutToken(out, tokens_[t]);
    }
    if (padded) PutHarmless(out);
    return out.Finish();
  }

 private:
  // Recomputes the lengths with the same BlockLengths used for pricing, writes the header
  // (possibly as a delta against previous_), then builds canonical codes for each table.
  void StartBlock(BitWriter& out, const Block& block) {
    mode_ = block.mode;
    const std::vector<std::uint8_t> lengths = BlockLengths(mode_, block.freq);
    WriteTableHeader(out, ShapeOf(mode_), lengths.data(), previous_);
    auto take = [&](HuffmanTable& table, int offset, int count) {
      table.lengths.assign(lengths.begin() + offset, lengths.begin() + offset + count);
      table.codes.assign(static_cast<std::size_t>(count), 0);
      AssignCanonicalCodes(table.lengths.data(), count, table.codes.data());
    };
    if (mode_ == 0) {
      take(main_, 0, kMainSymbols);
      take(distance_, kDistanceOffset, kDistanceSymbols);
      take(repeat_, kRepeatOffset, kRepeatLengthSymbols);
    } else {
      for (int c = 0; c < mode_; ++c) take(audio_[c], kAudioSymbols * c, kAudioSymbols);
      // The channel carries over into the new block unless the block has fewer channels.
      if (channel_ >= mode_) channel_ = 0;
    }
  }

  static void PutSymbol(BitWriter& out, const HuffmanTable& table, int symbol) {
    out.Put(table.codes[static_cast<std::size_t>(symbol)],
            table.lengths[static_cast<std::size_t>(symbol)]);
  }

  void PutSwitch(BitWriter& out) {
    if (mode_ == 0) PutSymbol(out, main_, kNewTables);
    else PutSymbol(out, audio_[channel_], kAudioNewTables);
  }

  void PutToken(BitWriter& out, const CodedToken& t) {
    if (mode_ > 0) {
      PutSymbol(out, audio_[channel_], t.symbol);
      // Audio bytes rotate through the channels one byte at a time.
      channel_ = channel_ + 1 == mode_ ? 0 : channel_ + 1;
      return;
    }
    PutSymbol(out, main_, t.symbol);
    // The order is the main symbol, extra1, the second symbol and extra2; a zero bit count writes
    // nothing.
    out.Put(t.extra1, t.extraBits1);
    if (t.symbol >= kFirstLengthSlot) PutSymbol(out, distance_, t.second);
    else if (t.symbol >= kFirstOldDistance && t.symbol < kFirstShortMatch)
      PutSymbol(out, repeat_, t.second);
    out.Put(t.extra2, t.extraBits2);
  }

  // A symbol that is not the new-tables one, for the unpacker's look past the end.
  void PutHarmless(BitWriter& out) {
    // Picks the lowest-numbered coded symbol other than new-tables. For audio tables, ReserveCodes
    // ensures a byte symbol has a code.
    const HuffmanTable& table = mode_ == 0 ? main_ : audio_[channel_];
    const int avoid = mode_ == 0 ? kNewTables : kAudioNewTables;
    for (std::size_t s = 0; s < table.lengths.size(); ++s) {
      if (static_cast<int>(s) != avoid && table.lengths[s] != 0) {
        PutSymbol(out, table, static_cast<int>(s));
        return;
      }
    }
  }

  const std::vector<CodedToken>& tokens_;
  const std::vector<Block>& blocks_;
  std::size_t next_ = 0;
  int mode_ = 0;
  int channel_ = 0;
  // Holds the lengths of the last header written, for delta headers in later blocks and entries.
  PreviousLengths previous_;
  HuffmanTable main_, distance_, repeat_, audio_[4];
};

struct Tokenized {
  std::vector<CodedToken> tokens;
  std::vector<std::size_t> entryEnd;  // one past each entry's last token
  std::vector<Chunk> chunks;
};

// Audio entries become one token per byte, tagged with the coder's current channel. LZ entries are
// parsed with one OldDistanceState shared across the chain. Each entry's tokens are cut into
// chunks; for example, 10,000 tokens become 4,096, 4,096 and 1,808.
Tokenized Tokenize(const std::uint8_t* history, std::uint32_t size,
                   const std::vector<ChainEntry>& entries, const LzLevel& level,
                   const CostModel& model) {
  MatchFinder finder(history, size);
  finder.SetCostModel(model);
  OldDistanceState lz;
  AudioCoderState audio;
  Tokenized out;
  int previousMode = -1;
  for (const ChainEntry& entry : entries) {
    const std::size_t first = out.tokens.size();
    const int mode = entry.audioChannels;
    if (mode > 0) {
      // A mode change always brings a table header, which may move the channel.
      if (mode != previousMode) audio.StartTables(mode);
      for (std::uint32_t pos = entry.begin; pos < entry.end; ++pos) {
        const auto channel = static_cast<std::uint8_t>(audio.currentChannel);
        out.tokens.push_back({EncodeAudioByte(audio, history[pos]), channel, 0, 0, 0, 0});
      }
      // Audio bytes are still inserted into the finder, so later LZ entries can match them.
      finder.InsertUpTo(entry.end);
    } else {
      finder.Parse(0, entry.begin, entry.end, level, lz, out.tokens);
    }
    previousMode = mode;
    out.entryEnd.push_back(out.tokens.size());
    for (std::size_t t = first; t < out.tokens.size(); t += kChunkTokens)
      out.chunks.push_back({t, std::min(out.tokens.size(), t + kChunkTokens), mode});
  }
  return out;
}

// Prices from the LZ tokens of a first parse (audio tokens have their own alphabet).
CostModel ModelFromFirstParse(const Tokenized& first, const std::vector<ChainEntry>& entries) {
  std::vector<CodedToken> lzTokens;
  std::size_t begin = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (entries[e].audioChannels == 0)
      lzTokens.insert(lzTokens.end(), first.tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                      first.tokens.begin() + static_cast<std::ptrdiff_t>(first.entryEnd[e]));
    begin = first.entryEnd[e];
  }
  return CostModel::FromTokens(lzTokens);
}

}  // namespace

ChainOutput CompressChain(const std::uint8_t* history, std::uint32_t size,
                          const std::vector<ChainEntry>& entries, const LzLevel& level,
                          bool padded) {
  Tokenized parsed = Tokenize(history, size, entries, level, CostModel::Flat());
  const bool anyLz = std::any_of(entries.begin(), entries.end(),
                                 [](const ChainEntry& e) { return e.audioChannels == 0; });
  // The second pass replaces the tokens, entry ends and chunks entirely.
  if (level.twoPass && anyLz)
    parsed = Tokenize(history, size, entries, level, ModelFromFirstParse(parsed, entries));
  const std::vector<CodedToken>& tokens = parsed.tokens;
  const std::vector<std::size_t>& entryEnd = parsed.entryEnd;
  const std::vector<Chunk>& chunks = parsed.chunks;

  // Blocks are chosen once for the whole chain, and a single writer keeps the header and table
  // state continuous between entries.
  const std::vector<Block> blocks = SplitIntoBlocks(tokens, chunks);
  StreamWriter writer(tokens, blocks);
  ChainOutput output;
  std::size_t first = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    int tableSets = 0;
    output.packed.push_back(writer.WriteEntry(first, entryEnd[e], padded, tableSets));
    output.tableSets.push_back(tableSets);
    first = entryEnd[e];
  }
  return output;
}

}  // namespace rarw
