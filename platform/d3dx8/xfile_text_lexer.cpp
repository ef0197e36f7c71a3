// Tokens of the text encoding of .x files: names, numbers, strings, GUIDs, braces and
// separators, with "#" and "//" comments skipped.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/d3dx8/xfile_lexer.h"
#include "platform/d3dx8/xfile_number.h"

namespace xfile {
namespace {

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Exporters write names such as "Box-01" or "Mesh.001"; keep those in one token.
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }
// This set is wider than any valid number, so "1.2.3" or "1e" is taken as one run and rejected
// whole instead of being split.
bool IsNumberPart(char c) {
  return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// '\0' counts as blank, so NUL bytes in the text are passed over like spaces.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// The forms exporters write, in one pass: [+-]digits[.digits], at most 15 digits (9 for an
// integer), ending where the characters of a number end. Returns the end, or null for any
// other form, which the general scan then reads.
const char* ReadPlainNumber(const char* p, const char* end, Number& number) {
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  std::uint64_t mantissa = 0;  // wraps harmlessly past 19 digits: those are refused below
  const char* const first = p;
  while (p != end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  const bool dot = p != end && *p == '.';
  const char* fraction = p;
  if (dot) {
    fraction = ++p;
    while (p != end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  }
  const auto fractionDigits = static_cast<int>(p - fraction);
  // For "-12.50", first points at '1' and fraction at '5'. fraction − first is 3 including the
  // dot, so digits = 2 + 2 = 4 and the value is −1250 / 10^2 = −12.5.
  const auto digits = static_cast<int>(fraction - first) - (dot ? 1 : 0) + fractionDigits;
  // The next character must not continue a number, so "1e5" or "1.5.2" returns null and goes on to
  // ScanNumber. Also refused here are "-" or "." with no digits.
  if (digits == 0 || digits > kMaxExactDigits || (p != end && IsNumberPart(*p))) return nullptr;
  // A negative value or any value with a dot is real; "+7" counts as integral.
  number.integral = !dot && !negative;
  if (number.integral) {
    // Nine digits stay below 10^9, which fits 32 bits. A 10-digit value such as 4000000000 is left
    // to ScanNumber, where from_chars checks the range.
    if (digits > 9) return nullptr;  // may not fit 32 bits
    number.integer = static_cast<std::uint32_t>(mantissa);
    number.real = number.integer;
  } else {
    const double magnitude = ExactDecimal(mantissa, fractionDigits);
    number.real = negative ? -magnitude : magnitude;
  }
  return p;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Token ErrorToken(std::string why) {
  Token t;
  t.kind = TokenKind::Error;
  t.text = std::move(why);
  return t;
}

class TextLexer final : public Lexer {
 public:
  // text_ is a view of the caller's bytes, not a copy, so the body must outlive the lexer.
  explicit TextLexer(std::span<const std::uint8_t> body)
      : text_(reinterpret_cast<const char*>(body.data()), body.size()) {}

  std::size_t Remaining() const override { return text_.size() - pos_; }

  Token Next() override {
    SkipBlanks();
    if (pos_ >= text_.size()) return Token{};
    const char c = text_[pos_];
    Token t;
    switch (c) {
      case '{': ++pos_; t.kind = TokenKind::OpenBrace; return t;
      case '}': ++pos_; t.kind = TokenKind::CloseBrace; return t;
      case ';':
      case ',': ++pos_; t.kind = TokenKind::Separator; return t;
      case '[': case ']': case '(': case ')': case '>':
        ++pos_; t.kind = TokenKind::Other; return t;
      case '<': return ReadGuid();
      case '"': return ReadString();
      default: break;
    }
    // Numbers are tried before the '.' case, so ".5" reads as a number while a lone '.' becomes
    // Other.
    if (StartsNumber()) return ReadNumber();
    if (c == '.') {
      ++pos_;
      t.kind = TokenKind::Other;
      return t;
    }
    if (IsNameStart(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
      t.text.assign(text_.substr(start, pos_ - start));
      // Only the word "template", in any case, becomes Template; every other word is a Name.
      t.kind = EqualsNoCase(t.text, "template") ? TokenKind::Template : TokenKind::Name;
      return t;
    }
    // The byte offset adds the 16 header bytes, so it counts from the start of the file.
    return ErrorToken("unexpected character (code " +
                      std::to_string(static_cast<unsigned char>(c)) + ") at byte " +
                      std::to_string(pos_ + 16));
  }

  bool NextNumber(Number& number) override {
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = begin + pos_;
    for (;;) {
      while (p != end && IsBlank(*p)) ++p;
      if (p == end) break;
      if (*p == ';' || *p == ',') {
        ++p;
      } else if (*p == '#' || (*p == '/' && p + 1 != end && p[1] == '/')) {
        while (p != end && *p != '\n') ++p;
      } else {
        break;
      }
    }
    // pos_ moves past the skipped text even when no number follows, so the next Next starts at the
    // real token.
    pos_ = static_cast<std::size_t>(p - begin);
    if (!StartsNumber()) return false;
    if (const char* after = ReadPlainNumber(p, end, number)) {
      pos_ = static_cast<std::size_t>(after - begin);
      return true;
    }
    if (ScanNumber(number) == NumberScan::Ok) return true;
    // A failed scan puts pos_ back at the number's start. Next then rereads it and returns it as
    // an error token with a message.
    pos_ = static_cast<std::size_t>(p - begin);
    return false;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (IsBlank(c)) {
        ++pos_;
      } else if (c == '#' || (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // The GUID's contents are neither checked nor kept; everything up to the next '>' is consumed.
  Token ReadGuid() {
    const std::size_t close = text_.find('>', pos_);
    if (close == std::string_view::npos) return ErrorToken("unterminated GUID");
    pos_ = close + 1;
    Token t;
    t.kind = TokenKind::Guid;
    return t;
  }

  Token ReadString() {
    // There are no escapes: a string ends at the next '"'.
    const std::size_t close = text_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return ErrorToken("unterminated string");
    Token t;
    t.kind = TokenKind::String;
    t.text.assign(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return t;
  }

  enum class NumberScan { Ok, TooLarge, Malformed };

  // A digit, sign or "." followed by a digit; a lone "." is the "[...]" marker of
  // template declarations.
  bool StartsNumber() const {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '.') return pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]);
    return IsDigit(c) || c == '-' || c == '+';
  }

  // Reads the characters that may form a number; `number_` keeps them for messages.
  NumberScan ScanNumber(Number& number) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNumberPart(text_[pos_])) ++pos_;
    number_ = text_.substr(start, pos_ - start);
    std::string_view digits = number_;
    // from_chars takes no '+', so it is dropped. A '-' stays, which makes the text non-integral
    // and sends negatives to ParseDecimal.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    number.integral = !digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit);
    if (number.integral) {
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), number.integer);
      // A digit run too large for number.integer gives TooLarge instead of a wrapped value.
      if (ec == std::errc::result_out_of_range) return NumberScan::TooLarge;
      number.real = number.integer;
      return NumberScan::Ok;
    }
    return ParseDecimal(digits, number.real) ? NumberScan::Ok : NumberScan::Malformed;
  }

  Token ReadNumber() {
    Number number;
    switch (ScanNumber(number)) {
      case NumberScan::TooLarge: return ErrorToken("number too large: " + std::string(number_));
      case NumberScan::Malformed: return ErrorToken("malformed number: " + std::string(number_));
      case NumberScan::Ok: break;
    }
    Token t;
    t.kind = number.integral ? TokenKind::Integer : TokenKind::Float;
    t.integer = number.integer;
    t.real = number.real;
    return t;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // A view into text_ holding the last scanned run, used only in error messages.
  std::string_view number_;
};

}  // namespace

std::unique_ptr<Lexer> MakeTextLexer(std::span<const std::uint8_t> body) {
  return std::make_unique<TextLexer>(body);
}

}  // namespace xfile
