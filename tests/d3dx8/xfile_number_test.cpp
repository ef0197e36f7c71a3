// The .x number reader against std::from_chars: the same acceptance and the same bits for
// every form, the fast plain decimals and the rest alike.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3dx8/xfile_lexer.h"
#include "platform/d3dx8/xfile_number.h"

namespace {

// std::from_chars is the reference: a string counts as accepted only if it parses without error
// and is consumed to its last character, so "+1", "" and out-of-range values count as rejected.
void ExpectLikeFromChars(const std::string& text) {
  double expected = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, expected);
  const bool expectedOk = ec == std::errc() && stop == end;
  double got = 0.0;
  ASSERT_EQ(xfile::ParseDecimal(text, got), expectedOk) << text;
  if (expectedOk) {
    // The values are compared bit for bit, so "-0" must give negative zero and every rounding must
    // match, not just compare equal.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " vs " << expected;
  }
}

}  // namespace

TEST(XFileNumber, EdgeFormsReadLikeFromChars) {
  // The cases cover signs, a missing integer or fraction part, 16- and 17-digit inputs where a
  // shortcut cannot be exact, 9007199254740993 (2^53 + 1, which must round to even), exponents,
  // overflow and underflow, and malformed forms.
  const char* cases[] = {
      "0", "-0", "-0.0000", "0.5", ".5", "5.", "-.5", "1.0000", "45.0000", "-8.7791",
      "999999999999999", "9999999999999999", "9007199254740993", "0.000000000000001",
      "0.0000000000000001", "123456789012345.", "1234567890.12345", "0.1", "0.3", "2.675",
      "1e5", "1.5e-3", "-2E+2", "", "-", ".", "..", "1..2", "1.2.3", "--1", "1-2", "+1",
      "0000000000000000000001", "3.4028235677973366e38", "1e400", "-1e-400", "4.9e-324",
  };
  for (const char* c : cases) ExpectLikeFromChars(c);
}

TEST(XFileNumber, RandomDecimalsReadLikeFromChars) {
  // A fixed seed keeps the 200000 inputs the same on every run.
  std::mt19937 rng(2026);
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    if (rng() % 2) s += '-';
    // Between 1 and 18 digits, with the dot before any digit or after the last; for 3 digits, dot
    // 0 gives ".123" and dot 3 gives "123.".
    const int digits = 1 + static_cast<int>(rng() % 18);
    const int dot = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
      if (d == dot) s += '.';
      s += static_cast<char>('0' + rng() % 10);
    }
    // The loop inserts the dot only before a digit, so a trailing dot is added here.
    if (dot == digits) s += '.';
    ExpectLikeFromChars(s);
  }
}

namespace {

// One token as the parser sees it; separators are left out, since NextNumber skips them.
struct Seen {
  // Comparing Seen values instead of Tokens means fields that have no meaning for a kind cannot
  // cause false mismatches.
  xfile::TokenKind kind;
  // Holds the integer only for Integer tokens and zero otherwise.
  std::uint32_t integer;
  // Raw bits of the real value for both numeric kinds, so negative zero and rounding differences
  // are caught.
  std::uint64_t realBits;
  std::string text;
  // Compares member by member: kind, integer, bits and text.
  bool operator==(const Seen&) const = default;
};

Seen FromToken(const xfile::Token& t) {
  Seen s{t.kind, 0, 0, t.text};
  // Fields are copied only for kinds that define them; all others stay zero.
  if (t.kind == xfile::TokenKind::Integer) s.integer = t.integer;
  if (t.kind == xfile::TokenKind::Integer || t.kind == xfile::TokenKind::Float)
    std::memcpy(&s.realBits, &t.real, sizeof t.real);
  return s;
}

// The reference sequence is produced from Next alone, dropping separators and including the final
// End or Error token.
std::vector<Seen> ByTokens(const std::string& text) {
  auto lexer = xfile::MakeTextLexer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  std::vector<Seen> out;
  for (;;) {
    const xfile::Token t = lexer->Next();
    if (t.kind == xfile::TokenKind::Separator) continue;
    out.push_back(FromToken(t));
    if (t.kind == xfile::TokenKind::End || t.kind == xfile::TokenKind::Error) return out;
  }
}

// Each step asks NextNumber first and falls back to Next when it declines, so the result matches
// ByTokens only if the shortcut yields exactly the numbers Next would and leaves everything else
// to Next.
std::vector<Seen> ByNumbers(const std::string& text) {
  auto lexer = xfile::MakeTextLexer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  std::vector<Seen> out;
  for (;;) {
    xfile::Number n;
    if (lexer->NextNumber(n)) {
      xfile::Token t;
      // The shortcut's integral flag chooses the token kind, and `real` is filled for both kinds,
      // just as FromToken reads it for both.
      t.kind = n.integral ? xfile::TokenKind::Integer : xfile::TokenKind::Float;
      t.integer = n.integral ? n.integer : 0;
      t.real = n.real;
      out.push_back(FromToken(t));
      continue;
    }
    const xfile::Token t = lexer->Next();
    if (t.kind == xfile::TokenKind::Separator) continue;
    out.push_back(FromToken(t));
    if (t.kind == xfile::TokenKind::End || t.kind == xfile::TokenKind::Error) return out;
  }
}

// In one case out of three a fixed piece is chosen, covering comments, braces, names, values on
// both sides of the 32-bit limit and malformed numbers; otherwise a random decimal is built.
std::string RandomPiece(std::mt19937& rng) {
  static const char* const kFixed[] = {
      ";", ",", ";;", " ", "\n", "  // note 1.5;\n", "# 7\n", "{", "}", "Mesh", "x-1.2",
      "4294967295", "4294967296", "12345678901", "+7", "-0", "1e5", "-2.5E-3", "1.2.3", "--4",
      "+-4", "5.", ".25", "-.5", ".", "0.1234567890123456", "<GUID>", "\"s\"", "1-2", "7e",
  };
  if (rng() % 3 == 0) return kFixed[rng() % (sizeof kFixed / sizeof kFixed[0])];
  std::string s;
  // Sign 0 and 3 add nothing, 1 adds '-' and 2 adds '+'.
  const int sign = static_cast<int>(rng() % 4);
  if (sign == 1) s += '-';
  if (sign == 2) s += '+';
  const int digits = 1 + static_cast<int>(rng() % 17);
  // Unlike the decimal test, no dot is added after the loop, so a dot position equal to `digits`
  // gives a plain integer.
  const int dot = static_cast<int>(rng() % (digits + 2)) - 1;
  for (int d = 0; d < digits; ++d) {
    if (d == dot) s += '.';
    s += static_cast<char>('0' + rng() % 10);
  }
  return s;
}

}  // namespace

// The lexer's shortcut for numbers hands out what its general tokens say, errors included.
TEST(XFileNumber, NumberShortcutAgreesWithTheGeneralTokens) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Between 1 and 12 pieces, each followed by ';', ',' or a space, so that pieces can sit next
    // to each other but never run together.
    const int pieces = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < pieces; ++i) {
      text += RandomPiece(rng);
      text += rng() % 2 ? ";" : (rng() % 2 ? "," : " ");
    }
    // The first disagreement stops the test and prints the text that caused it.
    ASSERT_EQ(ByNumbers(text), ByTokens(text)) << text;
  }
}
