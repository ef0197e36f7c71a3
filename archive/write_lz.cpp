#include "archive/write_lz.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archive/write_format.h"

namespace rarw {
namespace {

static_assert(std::endian::native == std::endian::little,
              "MatchLength takes the lowest differing byte of a little-endian word");

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr int kHash3Bits = 17;
constexpr int kLiteralBits = 9;  // rough cost of a literal, to weigh matches against

std::uint32_t Hash3(const std::uint8_t* p) {
  const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHash3Bits);
}

// Smallest length a new-distance match at `distance` can be sent with.
std::uint32_t MinNewLength(std::uint32_t distance) { return 3 + NewDistanceBonus(distance); }

// Rough bits of a match, for choosing between candidates; the real cost comes from the
// Huffman tables built later.
int MatchCostBits(std::uint32_t length, std::uint32_t distance, bool old) {
  if (old) return 7 + kLengthBits[LengthSlot(std::min<std::uint32_t>(
                          length - 2 - OldDistanceBonus(distance), 255))];
  if (length == 2) return 6 + kShortBits[ShortSlot(distance - 1)];
  return 13 + kLengthBits[LengthSlot(length - MinNewLength(distance))] +
         kDistanceBits[DistanceSlot(distance - 1)];
}

}  // namespace

LzLevel LevelSettings(int level) {
  switch (level) {
    case 1: return {4, 32, false};
    case 2: return {16, 64, false};
    case 3: return {32, 128, true};
    case 4: return {128, kMaxMatchLength, true};
    default: return {512, kMaxMatchLength, true};
  }
}

void AppendMatch(OldDistanceState& state, std::uint32_t length, std::uint32_t distance,
                 std::vector<CodedToken>& tokens) {
  CodedToken token{};
  bool done = false;
  if (distance == state.lastDistance && length == state.lastLength) {
    token.symbol = kRepeatLastMatch;
    done = true;
  }
  for (std::uint32_t k = 1; !done && k <= 4; ++k) {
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
      previous_(kWindowSize, kNone) {}

void MatchFinder::InsertUpTo(std::uint32_t end) {
  end = std::min(end, size_);
  for (; inserted_ < end; ++inserted_) {
    const std::uint32_t pos = inserted_;
    if (pos + 1 < size_) head2_[history_[pos] | (history_[pos + 1] << 8)] = pos;
    if (pos + 2 < size_) {
      std::uint32_t& head = head3_[Hash3(history_ + pos)];
      previous_[pos & (kWindowSize - 1)] = head;
      head = pos;
    }
  }
}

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

MatchFinder::Match MatchFinder::Best(std::uint32_t floor, std::uint32_t pos, std::uint32_t end,
                                     const LzLevel& level, const OldDistanceState& state) const {
  Match best;
  const std::uint32_t limit = std::min(end - pos, kMaxMatchLength);
  if (limit < 2) return best;
  const std::uint32_t reach = std::min(pos - floor, kMaxDistance);
  auto consider = [&](std::uint32_t length, std::uint32_t distance, bool old) {
    const int score = static_cast<int>(length) * kLiteralBits - MatchCostBits(length, distance, old);
    if (score > best.score) best = {length, distance, score};
  };

  // The old distances first: they are the cheapest to send.
  for (std::uint32_t k = 1; k <= 4; ++k) {
    const std::uint32_t distance = state.distance[(state.index - k) & 3];
    if (distance == 0 || distance > reach) continue;
    const std::uint32_t length = MatchLength(pos, pos - distance, limit);
    if (length >= 2 + OldDistanceBonus(distance)) consider(length, distance, true);
  }

  // Pairs at a short distance.
  const std::uint32_t pair = head2_[history_[pos] | (history_[pos + 1] << 8)];
  if (pair != kNone && pair < pos && pos - pair <= std::min<std::uint32_t>(256, reach))
    consider(2, pos - pair, false);

  if (limit >= 3) {
    std::uint32_t candidate = head3_[Hash3(history_ + pos)];
    std::uint32_t longest = 2;
    for (int chain = level.chainDepth; chain > 0 && candidate != kNone && candidate < pos;
         --chain) {
      const std::uint32_t distance = pos - candidate;
      if (distance > reach) break;
      if (history_[candidate + longest] == history_[pos + longest]) {
        const std::uint32_t length = MatchLength(pos, candidate, limit);
        if (length > longest && length >= MinNewLength(distance)) {
          longest = length;
          consider(length, distance, false);
          if (length >= level.niceLength || length == limit) break;
        }
      }
      const std::uint32_t next = previous_[candidate & (kWindowSize - 1)];
      if (next >= candidate) break;
      candidate = next;
    }
  }
  return best;
}

void MatchFinder::Parse(std::uint32_t floor, std::uint32_t begin, std::uint32_t end,
                        const LzLevel& level, OldDistanceState& state,
                        std::vector<CodedToken>& tokens) {
  InsertUpTo(begin);
  std::uint32_t pos = begin;
  Match pending;
  bool havePending = false;
  while (pos < end) {
    const Match current = havePending ? pending : Best(floor, pos, end, level, state);
    havePending = false;
    InsertUpTo(pos + 1);
    if (current.length == 0) {
      AppendLiteral(history_[pos], tokens);
      ++pos;
      continue;
    }
    if (level.lazy && current.length < level.niceLength && pos + 1 < end) {
      const Match next = Best(floor, pos + 1, end, level, state);
      if (next.score > current.score + kLiteralBits) {
        AppendLiteral(history_[pos], tokens);
        ++pos;
        pending = next;
        havePending = true;
        continue;
      }
    }
    AppendMatch(state, current.length, current.distance, tokens);
    pos += current.length;
    InsertUpTo(pos);
  }
}

}  // namespace rarw
