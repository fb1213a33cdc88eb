#pragma once

// Floating-point text conversions and text ordering for standard libraries
// that lack them. The runtime reads and writes numbers with std::from_chars
// and std::to_chars and orders texts with <=>; some libraries (libc++ 13, the
// one emscripten 3.1 builds with) delete the floating-point overloads and have
// no <=> on std::string. The functions in jiajian::charconv use the standard
// ones where the library announces them (__cpp_lib_to_chars,
// __cpp_lib_three_way_comparison) and the fallbacks below otherwise, so the
// same sources build everywhere.
//
// The fallbacks are built on every system, so a test can hold them to the
// standard functions where both exist. They rely on the C library's strtod,
// strtof and snprintf being correctly rounded and ignoring the locale's
// decimal point, which musl's (emscripten's C library) are.

#include <charconv>
#include <compare>
#include <string_view>
#include <system_error>
#include <version>

namespace jiajian::charconv {

// A decimal number "[-]digits[.digits][(e|E)[+|-]digits]" at the start of
// [first, last), correctly rounded, as std::from_chars with the general
// format: result_out_of_range (value untouched) when the number is beyond a
// double or non-zero and below its least subnormal, invalid_argument when
// the text starts with no number.
std::from_chars_result FallbackFromChars(const char* first, const char* last, double& value);

// The shortest text that reads back as the same value, in fixed or
// scientific notation, whichever is shorter (fixed on a tie), as
// std::to_chars without a format. errc::value_too_large if it does not fit.
std::to_chars_result FallbackToChars(char* first, char* last, double value);
std::to_chars_result FallbackToChars(char* first, char* last, float value);

// As std::to_chars with chars_format::fixed and no precision: a whole
// number with all its digits, any other value with the shortest digits that
// read back as it.
std::to_chars_result FallbackToCharsFixed(char* first, char* last, double value);

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return FallbackFromChars(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return FallbackToChars(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, float value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return FallbackToChars(first, last, value);
#endif
}

inline std::to_chars_result ToCharsFixed(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::fixed);
#else
    return FallbackToCharsFixed(first, last, value);
#endif
}

// Byte-wise order of two texts, as <=> on std::string.
inline std::strong_ordering CompareText(std::string_view l, std::string_view r) {
#if defined(__cpp_lib_three_way_comparison)
    return l <=> r;
#else
    const int c = l.compare(r);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
#endif
}

}  // namespace jiajian::charconv
