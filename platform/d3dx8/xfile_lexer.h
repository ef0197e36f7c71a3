// Token streams over the two encodings of DirectX .x files (text and binary).
// The mesh reader reads the same tokens from either: numbers arrive one at a time,
// and "," / ";" arrive as separators it may skip. Depends on the standard library only.
// Limits: compressed (tzip/bzip) bodies are not handled; the caller rejects them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace xfile {

enum class TokenKind {
  End,         // no more input
  Error,       // malformed input; `text` says why
  Name,        // identifier (template, object or reference name)
  String,      // quoted string (text) or STRING record (binary)
  Integer,     // unsigned whole number
  Float,       // any other number
  Guid,        // <...> or a 16-byte GUID record
  OpenBrace,
  CloseBrace,
  Separator,   // ";" or ","
  Template,    // the `template` keyword
  Other,       // punctuation and type keywords that only occur in template declarations
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;          // Name, String, Error
  std::uint32_t integer = 0; // Integer
  double real = 0.0;         // Float and Integer
};

// A number handed out by Lexer::NextNumber.
struct Number {
  bool integral = false;      // an Integer token; otherwise a Float
  std::uint32_t integer = 0;  // integral only
  double real = 0.0;
};

class Lexer {
 public:
  virtual ~Lexer() = default;
  virtual Token Next() = 0;
  // The fast way through the long number runs of a mesh: skips separators, then, when the
  // next token is a well-formed number, consumes it into `number` and returns true. Returns
  // false with that token left unread otherwise; Next() then hands out the token (or the
  // error) exactly as it would have. The default takes no such shortcut.
  virtual bool NextNumber(Number& /*number*/) { return false; }
  // Bytes not yet consumed: a bound for how many more numbers the input can hold.
  virtual std::size_t Remaining() const = 0;
};

// `body` is the file after its 16-byte header.
std::unique_ptr<Lexer> MakeTextLexer(std::span<const std::uint8_t> body);
// `doubles`: the header's float size is 64 bits.
std::unique_ptr<Lexer> MakeBinaryLexer(std::span<const std::uint8_t> body, bool doubles);

}  // namespace xfile
