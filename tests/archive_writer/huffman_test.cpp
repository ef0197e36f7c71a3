/*
 * Checks the writer's length-limited Huffman builder and canonical codes against independent
 * measures. A textbook unlimited Huffman gives the optimal cost, the Kraft sum checks
 * completeness, and the reader's decode table checks the round trip. Lengths wraps
 * BuildLimitedCodeLengths with a default limit of 15, and CodedBits gives the total cost of a
 * length set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <random>

#include "archive/decode_table.h"
#include "archive/write_huffman.h"

namespace {

// Plain Huffman (no length limit) by the textbook merge of the two lightest nodes: its
// cost, and its longest code.
struct Unlimited {
  std::uint64_t bits = 0;
  int longest = 0;
};
// Each merge adds one bit to every leaf beneath it, so summing the merged weights gives the total
// coded bits, and a node's depth is its deeper child's plus one. For example, weights 1,1,2 merge
// to 2 (2 bits) and then to 4 (6 bits), with a longest code of 2.
Unlimited UnlimitedHuffman(const std::vector<std::uint32_t>& freq) {
  using Node = std::pair<std::uint64_t, int>;  // weight, depth of its deepest leaf
  std::priority_queue<Node, std::vector<Node>, std::greater<>> heap;
  for (std::uint32_t f : freq)
    if (f) heap.push({f, 0});
  Unlimited result;
  while (heap.size() > 1) {
    const Node a = heap.top(); heap.pop();
    const Node b = heap.top(); heap.pop();
    result.bits += a.first + b.first;
    heap.push({a.first + b.first, std::max(a.second, b.second) + 1});
  }
  result.longest = heap.top().second;
  return result;
}

// Sums 2^-length over the coded symbols; exactly 1.0 means the prefix code leaves no code space
// unused.
double KraftSum(const std::vector<std::uint8_t>& lengths) {
  double sum = 0;
  for (std::uint8_t l : lengths)
    if (l) sum += std::ldexp(1.0, -l);
  return sum;
}

std::vector<std::uint8_t> Lengths(const std::vector<std::uint32_t>& freq, int limit = 15) {
  std::vector<std::uint8_t> lengths(freq.size());
  rarw::BuildLimitedCodeLengths(freq.data(), static_cast<int>(freq.size()), limit,
                                lengths.data());
  return lengths;
}

}  // namespace

TEST(WriterHuffman, MatchesUnlimitedHuffmanUnlessTheLimitBinds) {
  std::mt19937 rng(7);
  int bound = 0;
  for (int round = 0; round < 100; ++round) {
    std::vector<std::uint32_t> freq(298);
    // About a third of the symbols are absent, and the rest weigh 1..1000.
    for (auto& f : freq) f = rng() % 3 == 0 ? 0 : rng() % 1000 + 1;
    const auto lengths = Lengths(freq);
    const std::uint64_t bits = rarw::CodedBits(freq.data(), lengths.data(), 298);
    const Unlimited reference = UnlimitedHuffman(freq);
    // When the optimum fits in 15 bits the limited builder must reach it exactly; otherwise it may
    // cost at most 0.1% more.
    if (reference.longest <= 15) {
      EXPECT_EQ(bits, reference.bits);
    } else {
      ++bound;
      EXPECT_GE(bits, reference.bits);
      EXPECT_LE(bits, reference.bits + reference.bits / 1000);
    }
    EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), 15);
    EXPECT_DOUBLE_EQ(KraftSum(lengths), 1.0);
  }
  EXPECT_GT(bound, 0);  // the limit did bind in some rounds
}

TEST(WriterHuffman, LimitsSkewedFrequenciesAndStaysComplete) {
  // Fibonacci weights would need codes of ~30 bits without the limit.
  std::vector<std::uint32_t> freq(40);
  std::uint32_t a = 1, b = 1;
  for (auto& f : freq) {
    f = a;
    const std::uint32_t c = a + b;
    a = b;
    // The weights run 1, 1, 2, 3, 5 and so on, and the cap keeps each sum within 32 bits.
    b = std::min<std::uint32_t>(c, 1u << 30);
  }
  const auto lengths = Lengths(freq);
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 15);
  EXPECT_DOUBLE_EQ(KraftSum(lengths), 1.0);
  // A tighter limit never beats a looser one.
  EXPECT_GE(rarw::CodedBits(freq.data(), Lengths(freq, 12).data(), 40),
            rarw::CodedBits(freq.data(), lengths.data(), 40));
}

TEST(WriterHuffman, DegenerateAlphabets) {
  EXPECT_EQ(Lengths({0, 0, 0}), (std::vector<std::uint8_t>{0, 0, 0}));
  // A lone used symbol still gets a 1-bit code, not 0, and two used symbols get one bit each.
  EXPECT_EQ(Lengths({0, 5, 0}), (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(Lengths({3, 0, 9}), (std::vector<std::uint8_t>{1, 0, 1}));
}

TEST(WriterHuffman, CanonicalCodesDecodeWithTheReadersTables) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint32_t> freq(298);
    // Weights up to 50000 mixed with weights of 1..5 push the rare symbols toward long codes.
    for (auto& f : freq) f = rng() % 4 == 0 ? 0 : (rng() % 2 ? rng() % 50000 : rng() % 5) + 1;
    const auto lengths = Lengths(freq);
    std::vector<std::uint16_t> codes(298);
    rarw::AssignCanonicalCodes(lengths.data(), 298, codes.data());
    DecodeTable table;
    BuildDecodeTable(lengths.data(), table, 298);
    for (std::uint32_t s = 0; s < 298; ++s) {
      if (!lengths[s]) continue;
      // Left-align the code in 16 bits, with arbitrary bits after it.
      const std::uint32_t bits = ((std::uint32_t{codes[s]} << (16 - lengths[s])) |
                                  (rng() & ((1u << (16 - lengths[s])) - 1))) & 0xFFFF;
      // Whatever bits follow the code must not change the decoded symbol or its length.
      const TreeResult r = DecodeByTree(table, bits);
      ASSERT_EQ(r.symbol, s);
      ASSERT_EQ(r.length, lengths[s]);
    }
  }
}
