/*
 * Turns a history buffer into LZ tokens, choosing each match by the bits it saves. MatchFinder
 * indexes positions in two ways: 3-byte hash heads with per-position back links, and a table of
 * the last position of each byte pair. Best scores the candidates as literal bits replaced minus
 * match bits, and Parse walks a range greedily or lazily, emitting literals or calling
 * AppendMatch. Prices come from a CostModel, either Flat or built by FromTokens from an earlier
 * parse. AppendMatch advances OldDistanceState exactly as Best and MatchCost later read it, so
 * scoring stays in step with the tokens.
 */
#include "archive/write_lz.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archive/write_format.h"
#include "archive/write_huffman.h"

namespace rarw {
namespace {

// MatchLength XORs two memcpy'd words and counts trailing zero bits, which locates the first
// differing byte only in little-endian order, so any other byte order fails to compile.
static_assert(std::endian::native == std::endian::little,
              "MatchLength takes the lowest differing byte of a little-endian word");

// Marks an empty hash head, pair slot or chain link; the candidate loops stop on it.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr int kHash3Bits = 17;
// The lazy parser gives up a match for a better one a byte later only by this margin:
// the bytes the shorter match leaves may still go into a later match.
constexpr int kLazyMarginBits = 4;
// Price of a symbol that has no code in the statistics.
constexpr std::uint8_t kRareSymbolBits = 13;

// Packs three bytes into 24 bits and keeps the top 17 bits of a multiplicative hash, giving an
// index below 2^17. It reads p[0..2], so callers make sure pos + 2 is inside the data.
std::uint32_t Hash3(const std::uint8_t* p) {
  const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHash3Bits);
}

// Smallest length a new-distance match at `distance` can be sent with.
std::uint32_t MinNewLength(std::uint32_t distance) { return 3 + NewDistanceBonus(distance); }

}  // namespace

// Fields are chainDepth, goodLength, niceLength, lazy, twoPass. Level 1 follows 4 chain links and
// stops at 32 bytes with greedy parsing. Any level other than 1..4, including 0 and 5, gets the
// deepest search with lazy matching and two passes.
LzLevel LevelSettings(int level) {
  switch (level) {
    case 1: return {4, 16, 32, false, false};
    case 2: return {16, 32, 64, false, false};
    case 3: return {32, 32, 128, true, false};
    case 4: return {128, 64, kMaxMatchLength, true, false};
    default: return {512, kMaxMatchLength, kMaxMatchLength, true, true};
  }
}

// Literals are priced a little above a raw byte, and cheaper symbols are given to old-distance,
// short-match and repeat-last matches, so that the first parse favours them before real statistics
// exist. Repeat-length slots cost 0 here.
CostModel CostModel::Flat() {
  CostModel m;
  std::fill(std::begin(m.literal), std::end(m.literal), std::uint8_t{9});
  std::fill(std::begin(m.main), std::end(m.main), std::uint8_t{8});
  for (int s = kFirstOldDistance; s < kFirstShortMatch; ++s) m.main[s] = 7;
  for (int s = kFirstShortMatch; s < kNewTables; ++s) m.main[s] = 6;
  m.main[kRepeatLastMatch] = 6;
  std::fill(std::begin(m.distance), std::end(m.distance), std::uint8_t{5});
  std::fill(std::begin(m.repeat), std::end(m.repeat), std::uint8_t{0});
  return m;
}

// Distance slots are counted only for new-distance symbols and repeat-length slots only for
// old-distance symbols, matching which tokens carry a second symbol. A symbol that was never
// counted gets kRareSymbolBits rather than 0, so the next parse does not treat it as free.
CostModel CostModel::FromTokens(const std::vector<CodedToken>& tokens) {
  std::uint32_t main[kMainSymbols] = {}, distance[kDistanceSymbols] = {},
                repeat[kRepeatLengthSymbols] = {};
  for (const CodedToken& t : tokens) {
    ++main[t.symbol];
    if (t.symbol >= kFirstLengthSlot) ++distance[t.second];
    else if (t.symbol >= kFirstOldDistance && t.symbol < kFirstShortMatch) ++repeat[t.second];
  }
  CostModel m;
  auto price = [](const std::uint32_t* freq, int count, std::uint8_t* bits) {
    BuildLimitedCodeLengths(freq, count, kMaxCodeLength, bits);
    for (int s = 0; s < count; ++s)
      if (bits[s] == 0) bits[s] = kRareSymbolBits;
  };
  price(main, kMainSymbols, m.main);
  price(distance, kDistanceSymbols, m.distance);
  price(repeat, kRepeatLengthSymbols, m.repeat);
  // Literals are main symbols 0..255 (AppendLiteral stores the byte as the symbol), so their
  // prices are the first 256 main lengths.
  std::copy(m.main, m.main + 256, m.literal);
  return m;
}

// Tries the codings in order: repeat of the last match (same distance and length), then the four
// old distances from newest (k = 1) to oldest, then a short match of length 2 within 256 bytes,
// and otherwise a new distance. The length is sent as its excess over that coding's minimum. For
// example, length 2 at distance 100 with no old-distance hit becomes short slot ShortSlot(99).
void AppendMatch(OldDistanceState& state, std::uint32_t length, std::uint32_t distance,
                 std::vector<CodedToken>& tokens) {
  CodedToken token{};
  bool done = false;
  if (distance == state.lastDistance && length == state.lastLength) {
    token.symbol = kRepeatLastMatch;
    done = true;
  }
  for (std::uint32_t k = 1; !done && k <= 4; ++k) {
    // The ring holds four distances, and index counts matches, so (index - k) & 3 with k = 1 is
    // the slot written last.
    if (state.distance[(state.index - k) & 3] != distance) continue;
    const std::uint32_t minimum = 2 + OldDistanceBonus(distance);
    if (length < minimum || length - minimum > 255) continue;
    const std::uint32_t value = length - minimum;
    const int slot = LengthSlot(value);
    token.symbol = static_cast<std::uint16_t>(kFirstOldDistance - 1 + k);
    token.second = static_cast<std::uint8_t>(slot);
    token.extraBits2 = kLengthBits[slot];
    token.extra2 = value - kLengthBase[slot];
    done = true;
  }
  if (!done && length == 2 && distance <= 256) {
    const int slot = ShortSlot(distance - 1);
    token.symbol = static_cast<std::uint16_t>(kFirstShortMatch + slot);
    token.extraBits1 = kShortBits[slot];
    token.extra1 = distance - 1 - kShortBase[slot];
    done = true;
  }
  if (!done) {
    // At this point length must be at least MinNewLength(distance); Best only proposes
    // new-distance matches that meet it.
    const std::uint32_t value = length - MinNewLength(distance);
    const int lengthSlot = LengthSlot(value);
    const int distanceSlot = DistanceSlot(distance - 1);
    token.symbol = static_cast<std::uint16_t>(kFirstLengthSlot + lengthSlot);
    token.extraBits1 = kLengthBits[lengthSlot];
    token.extra1 = value - kLengthBase[lengthSlot];
    token.second = static_cast<std::uint8_t>(distanceSlot);
    token.extraBits2 = kDistanceBits[distanceSlot];
    token.extra2 = distance - 1 - kDistanceBase[distanceSlot];
  }
  tokens.push_back(token);
  // Every match, including a repeat of the last one, is pushed into the ring and becomes the last
  // match.
  state.distance[state.index & 3] = distance;
  ++state.index;
  state.lastDistance = distance;
  state.lastLength = length;
}

MatchFinder::MatchFinder(const std::uint8_t* history, std::uint32_t size)
    : history_(history),
      size_(size),
      head3_(std::size_t{1} << kHash3Bits, kNone),
      head2_(std::size_t{1} << 16, kNone),
      // Positions below the window size index the links directly, so a small history
      // needs only as many links as it has bytes.
      previous_(std::min(kWindowSize, std::max<std::uint32_t>(size, 1)), kNone) {
  // Builds literalCost_ so that Best can be called before any explicit SetCostModel.
  SetCostModel(CostModel::Flat());
}

// Rebuilds the whole running sum each time it is called. literalCost_[i] holds the literal bits of
// history[0, i), so a span costs one subtraction: with the flat model, 4 bytes cost literalCost_[p
// + 4] - literalCost_[p] = 36.
void MatchFinder::SetCostModel(const CostModel& model) {
  model_ = model;
  literalCost_.resize(std::size_t{size_} + 1);
  literalCost_[0] = 0;
  for (std::uint32_t i = 0; i < size_; ++i)
    literalCost_[i + 1] = literalCost_[i] + model_.literal[history_[i]];
}

// Bits of a match: as an old distance (oldIndex 1..4) or a short or new-distance match.
int MatchFinder::MatchCost(std::uint32_t length, std::uint32_t distance, int oldIndex,
                           const OldDistanceState& state) const {
  if (oldIndex > 0) {
    // Slot 1 is always the distance AppendMatch stored last, which equals lastDistance, so an
    // equal length means the whole match can be sent as the repeat-last symbol.
    if (oldIndex == 1 && length == state.lastLength) return model_.main[kRepeatLastMatch];
    const int slot = LengthSlot(length - 2 - OldDistanceBonus(distance));
    return model_.main[kFirstOldDistance - 1 + oldIndex] + model_.repeat[slot] + kLengthBits[slot];
  }
  // Best passes length 2 without an old index only for distances up to 256, which is the
  // short-match range.
  if (length == 2) {
    const int slot = ShortSlot(distance - 1);
    return model_.main[kFirstShortMatch + slot] + kShortBits[slot];
  }
  const int lengthSlot = LengthSlot(length - MinNewLength(distance));
  const int distanceSlot = DistanceSlot(distance - 1);
  return model_.main[kFirstLengthSlot + lengthSlot] + kLengthBits[lengthSlot] +
         model_.distance[distanceSlot] + kDistanceBits[distanceSlot];
}

// Positions are added strictly in increasing order, and ones already added are skipped. The pair
// table keeps only the latest position for each pair and has no chain. The 3-byte heads chain
// through previous_, newest first. The last position has no pair, and the last two have no 3-byte
// hash.
void MatchFinder::InsertUpTo(std::uint32_t end) {
  end = std::min(end, size_);
  for (; inserted_ < end; ++inserted_) {
    const std::uint32_t pos = inserted_;
    if (pos + 1 < size_) head2_[history_[pos] | (history_[pos + 1] << 8)] = pos;
    if (pos + 2 < size_) {
      std::uint32_t& head = head3_[Hash3(history_ + pos)];
      // The link slot is reused every kWindowSize positions. A stale link can therefore point
      // forward, and Best stops when it sees one.
      previous_[pos & (kWindowSize - 1)] = head;
      head = pos;
    }
  }
}

// Counts the equal bytes at pos and from, up to limit; callers keep pos + limit within size_.
// Example: if a ^ b is 0x0000000000FF0000, countr_zero gives 16, so 2 more bytes are equal.
std::uint32_t MatchFinder::MatchLength(std::uint32_t pos, std::uint32_t from,
                                       std::uint32_t limit) const {
  std::uint32_t n = 0;
  // Eight bytes at a time; the first differing byte is the lowest differing one.
  while (n + 8 <= limit) {
    std::uint64_t a, b;
    std::memcpy(&a, history_ + pos + n, 8);
    std::memcpy(&b, history_ + from + n, 8);
    if (a != b) return n + static_cast<std::uint32_t>(std::countr_zero(a ^ b) / 8);
    n += 8;
  }
  while (n < limit && history_[pos + n] == history_[from + n]) ++n;
  return n;
}

// Returns length 0 when no candidate saves a bit, because only a score above the starting 0
// replaces best. limit caps the length at the range end and kMaxMatchLength, and reach caps the
// distance at floor and kMaxDistance.
MatchFinder::Match MatchFinder::Best(std::uint32_t floor, std::uint32_t pos, std::uint32_t end,
                                     const LzLevel& level, const OldDistanceState& state) const {
  Match best;
  const std::uint32_t limit = std::min(end - pos, kMaxMatchLength);
  if (limit < 2) return best;
  const std::uint32_t reach = std::min(pos - floor, kMaxDistance);
  auto consider = [&](std::uint32_t length, std::uint32_t distance, int oldIndex) {
    // Example: with flat prices, a 2-byte short match whose slot has no extra bits costs 6,
    // against 18 for the two literals, so it scores 12.
    const int score = static_cast<int>(literalCost_[pos + length] - literalCost_[pos]) -
                      MatchCost(length, distance, oldIndex, state);
    if (score > best.score) best = {length, distance, score};
  };

  // The old distances first: they are the cheapest to send.
  for (std::uint32_t k = 1; k <= 4; ++k) {
    const std::uint32_t distance = state.distance[(state.index - k) & 3];
    // A distance of 0 is a ring slot that has never been filled.
    if (distance == 0 || distance > reach) continue;
    const std::uint32_t length = MatchLength(pos, pos - distance, limit);
    if (length >= 2 + OldDistanceBonus(distance)) consider(length, distance, static_cast<int>(k));
  }

  // Pairs at a short distance.
  const std::uint32_t pair = head2_[history_[pos] | (history_[pos + 1] << 8)];
  if (pair != kNone && pair < pos && pos - pair <= std::min<std::uint32_t>(256, reach))
    consider(2, pos - pair, 0);

  if (limit >= 3) {
    std::uint32_t candidate = head3_[Hash3(history_ + pos)];
    std::uint32_t longest = 2;
    // Heads are newest first, so each step moves to a larger distance, and the walk stops once it
    // passes reach.
    for (int chain = level.chainDepth; chain > 0 && candidate != kNone && candidate < pos;
         --chain) {
      const std::uint32_t distance = pos - candidate;
      if (distance > reach) break;
      // A candidate can beat longest only if it also matches at that offset, so this one-byte
      // check avoids most full comparisons and also filters out hash collisions.
      if (history_[candidate + longest] == history_[pos + longest]) {
        const std::uint32_t length = MatchLength(pos, candidate, limit);
        // Longer distances carry a length bonus, so a candidate shorter than MinNewLength cannot
        // be coded as a new match.
        if (length > longest && length >= MinNewLength(distance)) {
          longest = length;
          consider(length, distance, 0);
          if (length >= level.niceLength || length == limit) break;
          // A long match is rarely beaten by much: look less hard for a longer one.
          if (length >= level.goodLength) chain = chain / 4 + 1;
        }
      }
      const std::uint32_t next = previous_[candidate & (kWindowSize - 1)];
      // A link that is not older than its candidate comes from a reused slot.
      if (next >= candidate) break;
      candidate = next;
    }
  }
  return best;
}

// InsertUpTo(begin) makes all earlier history, such as previous solid entries, available as match
// sources.
void MatchFinder::Parse(std::uint32_t floor, std::uint32_t begin, std::uint32_t end,
                        const LzLevel& level, OldDistanceState& state,
                        std::vector<CodedToken>& tokens) {
  InsertUpTo(begin);
  std::uint32_t pos = begin;
  Match pending;
  bool havePending = false;
  while (pos < end) {
    // A pending match was found at this position by the lazy check one step earlier. Emitting a
    // literal leaves the state unchanged, so the match is still valid.
    const Match current = havePending ? pending : Best(floor, pos, end, level, state);
    havePending = false;
    // The current position is inserted before the lazy lookup at pos + 1, so that lookup can match
    // against it.
    InsertUpTo(pos + 1);
    if (current.length == 0) {
      AppendLiteral(history_[pos], tokens);
      ++pos;
      continue;
    }
    if (level.lazy && current.length < level.niceLength && pos + 1 < end) {
      const Match next = Best(floor, pos + 1, end, level, state);
      // Example: if the current match scores 20 and the next one 25, then 25 > 24, so a literal is
      // sent and the next match is taken. If the next one scored 24, the current match would stay.
      if (next.score > current.score + kLazyMarginBits) {
        AppendLiteral(history_[pos], tokens);
        ++pos;
        pending = next;
        havePending = true;
        continue;
      }
    }
    AppendMatch(state, current.length, current.distance, tokens);
    pos += current.length;
    // The positions the match covered are inserted too, so later searches can find them.
    InsertUpTo(pos);
  }
}

}  // namespace rarw
