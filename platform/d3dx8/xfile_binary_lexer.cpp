// Tokens of the binary encoding of .x files: a little-endian stream of WORD token codes,
// some followed by a payload. Integer and float lists are handed out one number at a time.
#include <bit>
#include <cstring>
#include <optional>

#include "platform/d3dx8/xfile_lexer.h"

namespace xfile {
namespace {

// DWORDs and floats are copied straight out of the little-endian stream.
static_assert(std::endian::native == std::endian::little);

enum BinaryToken : std::uint16_t {
  kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
  kOpenBrace = 10, kCloseBrace = 11, kOpenParen = 12, kCloseParen = 13,
  kOpenBracket = 14, kCloseBracket = 15, kOpenAngle = 16, kCloseAngle = 17, kDot = 18,
  kComma = 19, kSemicolon = 20, kTemplate = 31,
  kFirstTypeKeyword = 40, kLastTypeKeyword = 52,  // WORD .. ARRAY
};

class BinaryLexer final : public Lexer {
 public:
  BinaryLexer(std::span<const std::uint8_t> body, bool doubles)
      : data_(body), floatSize_(doubles ? 8 : 4) {}

  std::size_t Remaining() const override { return data_.size() - pos_; }

  Token Next() override {
    // Empty lists carry no number: step over them without recursing.
    for (;;) {
      if (listLeft_ > 0) return NextListElement();
      if (std::optional<Token> t = NextRecord()) return *std::move(t);
    }
  }

 private:
  // One record; nothing for a list without elements.
  std::optional<Token> NextRecord() {
    Token t;
    if (pos_ >= data_.size()) return t;
    std::uint16_t code = 0;
    if (!ReadWord(code)) return Truncated();
    switch (code) {
      case kName: {
        if (!ReadCountedText(t.text)) return Truncated();
        t.kind = TokenKind::Name;
        return t;
      }
      case kString: return ReadStringRecord();
      case kInteger: {
        if (!ReadDword(t.integer)) return Truncated();
        t.kind = TokenKind::Integer;
        t.real = t.integer;
        return t;
      }
      case kGuid:
        if (!Skip(16)) return Truncated();
        t.kind = TokenKind::Guid;
        return t;
      case kIntegerList:
      case kFloatList: {
        std::uint32_t count = 0;
        if (!ReadDword(count)) return Truncated();
        const std::size_t elementSize = code == kIntegerList ? 4 : floatSize_;
        if (count > Remaining() / elementSize) return Truncated();
        listLeft_ = count;
        listOfFloats_ = code == kFloatList;
        if (count == 0) return std::nullopt;
        return NextListElement();
      }
      case kOpenBrace: t.kind = TokenKind::OpenBrace; return t;
      case kCloseBrace: t.kind = TokenKind::CloseBrace; return t;
      case kComma:
      case kSemicolon: t.kind = TokenKind::Separator; return t;
      case kTemplate: t.kind = TokenKind::Template; return t;
      default:
        if ((code >= kOpenParen && code <= kDot) ||
            (code >= kFirstTypeKeyword && code <= kLastTypeKeyword)) {
          t.kind = TokenKind::Other;
          return t;
        }
        t.kind = TokenKind::Error;
        t.text = "unknown binary token " + std::to_string(code) + " at byte " +
                 std::to_string(pos_ + 16 - 2);
        return t;
    }
  }

  Token NextListElement() {
    Token t;
    --listLeft_;
    if (listOfFloats_) {
      t.kind = TokenKind::Float;
      if (floatSize_ == 8) {
        std::memcpy(&t.real, data_.data() + pos_, 8);
      } else {
        float f;
        std::memcpy(&f, data_.data() + pos_, 4);
        t.real = f;
      }
      pos_ += floatSize_;
    } else {
      t.kind = TokenKind::Integer;
      std::memcpy(&t.integer, data_.data() + pos_, 4);
      t.real = t.integer;
      pos_ += 4;
    }
    return t;
  }

  // The record's terminator is one WORD token (";" or ","); some writers store it as a
  // DWORD, whose high half is a zero WORD that no token uses, so it is dropped as well.
  Token ReadStringRecord() {
    Token t;
    if (!ReadCountedText(t.text)) return Truncated();
    std::uint16_t terminator = 0;
    if (!ReadWord(terminator)) return Truncated();
    if (terminator != kComma && terminator != kSemicolon) {
      t.kind = TokenKind::Error;
      t.text = "string record without terminator";
      return t;
    }
    if (Remaining() >= 2 && data_[pos_] == 0 && data_[pos_ + 1] == 0) pos_ += 2;
    t.kind = TokenKind::String;
    return t;
  }

  bool ReadCountedText(std::string& out) {
    std::uint32_t count = 0;
    if (!ReadDword(count) || count > Remaining()) return false;
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), count);
    pos_ += count;
    return true;
  }

  bool ReadWord(std::uint16_t& out) {
    if (Remaining() < 2) return false;
    out = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }

  bool ReadDword(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    std::memcpy(&out, data_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }

  bool Skip(std::size_t n) {
    if (Remaining() < n) return false;
    pos_ += n;
    return true;
  }

  static Token Truncated() {
    Token t;
    t.kind = TokenKind::Error;
    t.text = "binary data ends inside a token";
    return t;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t floatSize_;
  std::uint32_t listLeft_ = 0;
  bool listOfFloats_ = false;
};

}  // namespace

std::unique_ptr<Lexer> MakeBinaryLexer(std::span<const std::uint8_t> body, bool doubles) {
  return std::make_unique<BinaryLexer>(body, doubles);
}

}  // namespace xfile
