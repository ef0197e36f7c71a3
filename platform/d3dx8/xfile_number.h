// Decimal numbers of the .x text encoding, read to the double that std::from_chars gives.
// Plain decimals of at most 15 digits, which is what exporters write, take an exact fast
// path; every other form goes to std::from_chars. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <string_view>

namespace xfile {

// A decimal of at most this many digits is an integer below 2^53 scaled by a power of ten
// no larger than 10^15; both are exact doubles, so one IEEE division rounds the quotient
// exactly as a correctly rounding parser would.
constexpr int kMaxExactDigits = 15;

// mantissa / 10^fractionDigits, correctly rounded; mantissa has at most kMaxExactDigits
// digits and fractionDigits is at most kMaxExactDigits.
inline double ExactDecimal(std::uint64_t mantissa, int fractionDigits) {
  static constexpr double kPowersOfTen[kMaxExactDigits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
}

// True when all of `text` is one number (an optional "-", no "+"), with its correctly
// rounded value in `value`.
bool ParseDecimal(std::string_view text, double& value);

}  // namespace xfile
