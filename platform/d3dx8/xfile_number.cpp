/*
 * Turns decimal text into a double in one of two ways. A plain decimal of up to kMaxExactDigits
 * digits, with an optional leading "-" and one ".", is gathered into an integer and divided once
 * by a power of ten. Every other form, such as an exponent or "+", goes to std::from_chars over
 * the whole text.
 */
#include "platform/d3dx8/xfile_number.h"

#include <charconv>

namespace xfile {
namespace {

// Succeeds only when from_chars uses every character, so "1.5x" fails rather than giving 1.5.
bool ParseSlowly(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && stop == end;
}

}  // namespace

bool ParseDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool dot = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      // Digits on both sides of the dot count, so "123.456" has 6. A 16th digit sends the whole
      // text to the slow path, which keeps mantissa below 10^15.
      if (++digits > kMaxExactDigits) return ParseSlowly(text, value);
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (dot) ++fractionDigits;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return ParseSlowly(text, value);  // an exponent, or not a number at all
    }
  }
  // Catches "", "-" and ".", which the loop accepts without reading a digit.
  if (digits == 0) return ParseSlowly(text, value);
  const double magnitude = ExactDecimal(mantissa, fractionDigits);
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace xfile
