// Forced into every file of the browser build: the C++20 library pieces the show uses
// that Debian's emscripten (3.1.6, an older libc++) lacks, made from compiler built-ins.
// Depends on the C library (strtod). Limits: only what the code base needs: std::bit_cast,
// and std::from_chars for double in the general format (decimal, exponent, inf, nan).
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <string>
namespace std {
// As the standard's: no leading whitespace or '+', no hexadecimal; the longest decimal
// prefix is read (strtod rounds correctly, as from_chars must).
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const bool startsWell = p != last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' ||
                                        *p == 'I' || *p == 'n' || *p == 'N');
  const bool hex = p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!startsWell) return {first, errc::invalid_argument};
  // strtod needs a terminated string; the hexadecimal form stops after its "0".
  std::string text(first, hex ? p + 1 : last);
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (parsed > 1.0 || parsed < -1.0)) {
    errno = 0;
    return {stop, errc::result_out_of_range};
  }
  value = parsed;
  return {stop, errc{}};
}
}  // namespace std
#endif
