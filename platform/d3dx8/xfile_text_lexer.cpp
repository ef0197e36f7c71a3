// Tokens of the text encoding of .x files: names, numbers, strings, GUIDs, braces and
// separators, with "#" and "//" comments skipped.
#include <charconv>
#include <cstring>

#include "platform/d3dx8/xfile_lexer.h"

namespace xfile {
namespace {

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Exporters write names such as "Box-01" or "Mesh.001"; keep those in one token.
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }
bool IsNumberPart(char c) {
  return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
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
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
      // A lone "." belongs to the "[...]" marker of template declarations.
      if (c == '.' && !(pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
        ++pos_;
        t.kind = TokenKind::Other;
        return t;
      }
      return ReadNumber();
    }
    if (IsNameStart(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
      t.text.assign(text_.substr(start, pos_ - start));
      t.kind = EqualsNoCase(t.text, "template") ? TokenKind::Template : TokenKind::Name;
      return t;
    }
    return ErrorToken("unexpected character (code " +
                      std::to_string(static_cast<unsigned char>(c)) + ") at byte " +
                      std::to_string(pos_ + 16));
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
        ++pos_;
      } else if (c == '#' || (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  Token ReadGuid() {
    const std::size_t close = text_.find('>', pos_);
    if (close == std::string_view::npos) return ErrorToken("unterminated GUID");
    pos_ = close + 1;
    Token t;
    t.kind = TokenKind::Guid;
    return t;
  }

  Token ReadString() {
    const std::size_t close = text_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return ErrorToken("unterminated string");
    Token t;
    t.kind = TokenKind::String;
    t.text.assign(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return t;
  }

  Token ReadNumber() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNumberPart(text_[pos_])) ++pos_;
    std::string_view digits = text_.substr(start, pos_ - start);
    const std::string_view whole = digits;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    Token t;
    const bool integral =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (integral) {
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), t.integer);
      if (ec == std::errc::result_out_of_range)
        return ErrorToken("number too large: " + std::string(whole));
      t.kind = TokenKind::Integer;
      t.real = t.integer;
      return t;
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.real);
    if (ec != std::errc() || end != digits.data() + digits.size())
      return ErrorToken("malformed number: " + std::string(whole));
    t.kind = TokenKind::Float;
    return t;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Lexer> MakeTextLexer(std::span<const std::uint8_t> body) {
  return std::make_unique<TextLexer>(body);
}

}  // namespace xfile
