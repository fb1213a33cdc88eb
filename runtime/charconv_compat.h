#pragma once

// Floating-point text conversions and text ordering, the same in every build.
// The runtime reads and writes numbers through jiajian::charconv rather than
// std::from_chars and std::to_chars: some standard libraries lack the
// floating-point overloads (libc++ 13, the one emscripten 3.1 builds with),
// and where they have them their shortest-digit tables cost more than the
// program they serve (about 170 KB in the Windows program). Reading is
// fast_float's, the shortest digits are Dragonbox's, and the text around the
// digits is written here, all exactly as the standard functions give them.
//
// <=> on std::string is missing from libc++ 13 as well; CompareText stands in
// for it there.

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
// the text starts with no such number (a blank, a plus sign, "inf" and
// "nan" included).
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The shortest text that reads back as the same value, in fixed or
// scientific notation, whichever is shorter (fixed on a tie), as
// std::to_chars without a format. errc::value_too_large if it does not fit.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);

// As std::to_chars with chars_format::fixed and no precision: a whole
// number with all its digits, any other value with the shortest digits that
// read back as it.
std::to_chars_result ToCharsFixed(char* first, char* last, double value);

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
