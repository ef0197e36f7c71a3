/*
 * Turns symbol frequencies into code lengths no longer than a limit, then into canonical codes,
 * and measures the coded size. BuildLimitedCodeLengths yields the lengths that
 * AssignCanonicalCodes numbers in symbol order, and CodedBits prices a length set.
 */
#include "archive/write_huffman.h"

#include <algorithm>
#include <numeric>

namespace rarw {
namespace {

// A leaf (symbol >= 0) or a package of two items of the previous level.
struct Item {
  std::uint64_t weight;
  std::int32_t symbol;
  std::int32_t left, right;
};

}  // namespace

void BuildLimitedCodeLengths(const std::uint32_t* freq, int count, int maxLength,
                             std::uint8_t* lengths) {
  std::fill(lengths, lengths + count, std::uint8_t{0});
  std::vector<std::int32_t> used;
  for (int s = 0; s < count; ++s)
    if (freq[s] != 0) used.push_back(s);
  // With no used symbol every length stays zero; a lone one gets length 1 rather than 0.
  if (used.empty()) return;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return;
  }
  // Stable, so equal frequencies stay in ascending symbol order.
  std::stable_sort(used.begin(), used.end(),
                   [&](std::int32_t a, std::int32_t b) { return freq[a] < freq[b]; });

  // Package-merge: each level merges the leaves with pairs of the level below; the first
  // 2n - 2 items of the last level say how often each symbol is counted, i.e. its length.
  const std::size_t n = used.size();
  const std::size_t keep = 2 * n - 2;
  std::vector<Item> pool;
  pool.reserve(n + static_cast<std::size_t>(maxLength) * keep);
  std::vector<std::int32_t> leaves;
  for (std::int32_t s : used) {
    leaves.push_back(static_cast<std::int32_t>(pool.size()));
    pool.push_back({freq[s], s, -1, -1});
  }
  std::vector<std::int32_t> level = leaves;
  // Example with frequencies 1, 1, 2 (keep 4): the first pass gives A, B, C, {A,B}, and every
  // later pass repeats it. A and B are counted twice and C once, giving lengths 2, 2, 1.
  for (int depth = 2; depth <= maxLength; ++depth) {
    std::vector<std::int32_t> packages;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
      packages.push_back(static_cast<std::int32_t>(pool.size()));
      pool.push_back({pool[level[i]].weight + pool[level[i + 1]].weight, -1, level[i],
                      level[i + 1]});
    }
    std::vector<std::int32_t> merged;
    merged.reserve(std::min(keep, leaves.size() + packages.size()));
    std::size_t a = 0, b = 0;
    while (merged.size() < keep && (a < leaves.size() || b < packages.size())) {
      // On equal weight the leaf goes before the package.
      if (b >= packages.size() ||
          (a < leaves.size() && pool[leaves[a]].weight <= pool[packages[b]].weight))
        merged.push_back(leaves[a++]);
      else
        merged.push_back(packages[b++]);
    }
    level = std::move(merged);
  }
  std::vector<std::int32_t> stack;
  // Each leaf reachable from a kept item adds one to its symbol's length, found by walking
  // packages down to their leaves.
  for (std::size_t i = 0; i < keep && i < level.size(); ++i) {
    stack.push_back(level[i]);
    while (!stack.empty()) {
      const Item& item = pool[stack.back()];
      stack.pop_back();
      if (item.symbol >= 0) {
        ++lengths[item.symbol];
      } else {
        stack.push_back(item.left);
        stack.push_back(item.right);
      }
    }
  }
}

// Each length's first code follows the last code of the shorter lengths, shifted left. Lengths 2,
// 2, 1 give C the code 0, and A and B the codes 10 and 11.
void AssignCanonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
  unsigned lengthCount[16] = {};
  for (int s = 0; s < count; ++s) ++lengthCount[lengths[s] & 15];
  lengthCount[0] = 0;
  unsigned next[16] = {};
  unsigned code = 0;
  for (int n = 1; n < 16; ++n) {
    code = (code + lengthCount[n - 1]) << 1;
    next[n] = code;
  }
  for (int s = 0; s < count; ++s) {
    const int n = lengths[s] & 15;
    codes[s] = n == 0 ? 0 : static_cast<std::uint16_t>(next[n]++);
  }
}

// Counts only the bits of the symbol codes, not the table that describes them.
std::uint64_t CodedBits(const std::uint32_t* freq, const std::uint8_t* lengths, int count) {
  std::uint64_t bits = 0;
  for (int s = 0; s < count; ++s) bits += std::uint64_t{freq[s]} * lengths[s];
  return bits;
}

}  // namespace rarw
