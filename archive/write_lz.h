// The LZ side of the compressor: a hash-chain match finder over the 1 MiB window, a lazy
// parser, and the choice of symbol for each match (repeat of the last match, one of the four
// old distances, short match, or a new distance with its length bonuses), mirroring the
// unpacker's old-distance state. Depends on write_format.h.
#pragma once

#include <cstdint>
#include <vector>

namespace rarw {

// One coded step of the stream: the main (or audio) symbol, then extra1, then the second
// symbol (distance slot after 270..297, repeat-length slot after 257..260), then extra2.
// Audio steps use `second` for the channel whose table codes the symbol.
struct CodedToken {
  std::uint16_t symbol;
  std::uint8_t second;
  std::uint8_t extraBits1;
  std::uint8_t extraBits2;
  std::uint32_t extra1;
  std::uint32_t extra2;
};

// The unpacker's match memory, which decides which symbols a match may use.
struct OldDistanceState {
  std::uint32_t distance[4] = {};
  std::uint32_t index = 0;
  std::uint32_t lastDistance = 0;
  std::uint32_t lastLength = 0;
};

// Search effort of one compression level (1..5).
struct LzLevel {
  int chainDepth;
  std::uint32_t goodLength;  // after a match this long, a quarter of the chain is left
  std::uint32_t niceLength;  // a match this long is taken without looking further
  bool lazy;
  bool twoPass;              // parse again with the bit costs the first parse gave
};

// Bits each symbol is expected to cost, by which the parser weighs a match against the
// literals it replaces. Symbols without a code are priced as rare ones.
struct CostModel {
  std::uint8_t literal[256];
  std::uint8_t main[298];
  std::uint8_t distance[48];
  std::uint8_t repeat[28];

  // Flat prices, for a first parse with no statistics yet.
  static CostModel Flat();
  // Prices from the code lengths the tokens' statistics give.
  static CostModel FromTokens(const std::vector<CodedToken>& tokens);
};
LzLevel LevelSettings(int level);

// Appends the token for a match of `length` at `distance` (which must be codable: see
// MinMatchLength) and advances the state as the unpacker's match copy does.
void AppendMatch(OldDistanceState& state, std::uint32_t length, std::uint32_t distance,
                 std::vector<CodedToken>& tokens);
inline void AppendLiteral(std::uint8_t byte, std::vector<CodedToken>& tokens) {
  tokens.push_back({byte, 0, 0, 0, 0, 0});
}

// Finds matches in one history buffer (all entries of a solid chain, back to back).
class MatchFinder {
 public:
  MatchFinder(const std::uint8_t* history, std::uint32_t size);

  // Makes positions up to `end` (exclusive) findable; positions are added in order.
  void InsertUpTo(std::uint32_t end);

  // Codes history[begin, end) as LZ tokens. Matches never reach beyond `end` nor before
  // `floor` (the start of the data the unpacker's window holds).
  void Parse(std::uint32_t floor, std::uint32_t begin, std::uint32_t end, const LzLevel& level,
             OldDistanceState& state, std::vector<CodedToken>& tokens);

  // Prices for the parse; Flat until set.
  void SetCostModel(const CostModel& model);

 private:
  struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
    int score = 0;  // bits saved against sending the bytes as literals
  };
  Match Best(std::uint32_t floor, std::uint32_t pos, std::uint32_t end, const LzLevel& level,
             const OldDistanceState& state) const;
  std::uint32_t MatchLength(std::uint32_t pos, std::uint32_t from, std::uint32_t limit) const;
  int MatchCost(std::uint32_t length, std::uint32_t distance, int oldIndex,
                const OldDistanceState& state) const;

  const std::uint8_t* history_;
  std::uint32_t size_;
  std::uint32_t inserted_ = 0;
  std::vector<std::uint32_t> head3_, head2_, previous_;
  CostModel model_;
  std::vector<std::uint32_t> literalCost_;  // literal bits of history[0, i), running sum
};

}  // namespace rarw
