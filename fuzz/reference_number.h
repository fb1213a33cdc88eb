#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A second, deliberately plain reading of the number at the start of a text,
// for the fuzz targets to hold TextToNumber against. It works in two steps
// that TextToNumber does in one: first the text is boiled down to the ASCII
// characters a number is made of (blanks dropped, full-width forms made
// ASCII), then the leading decimal of that is handed whole to std::from_chars,
// which reads any number of digits with correct rounding.

namespace jiajian::fuzz {

// The text up to the first character that cannot be part of a number, with
// every blank (space, tab, CR, LF, U+00A0, U+3000) dropped, the invisible
// marks a paste can carry dropped before the first character of the number
// (and a stop after it), and full-width digits, plus, minus and full stop
// written in ASCII. The result holds only 0-9 + - . e E.
std::string NumberCharacters(std::string_view text);

// The length in bytes of the invisible mark (zero-width space, joiners, word
// joiner, byte-order mark, direction marks, embeddings, overrides, isolates)
// the text starts with, or 0.
std::size_t InvisibleMarkLength(std::string_view text);

// The leading decimal of a plain ASCII text: an optional sign, digits with at
// most one point among them, and an exponent when "e" or "E" is followed by
// digits (with an optional sign).
struct Decimal {
    std::size_t length = 0;       // bytes of the text it takes, sign included
    bool negative = false;
    std::string digits;           // every digit of the mantissa, point left out
    std::int64_t wholeDigits = 0; // how many of them stand before the point
    bool hasExponent = false;
    std::int64_t exponent = 0;    // saturated at +/-kExponentLimit
    bool exponentSaturated = false;
};
inline constexpr std::int64_t kExponentLimit = 1'000'000'000'000'000;

// Nothing when the text does not start with a decimal that has a digit.
std::optional<Decimal> LeadingDecimal(std::string_view text);

// The value of the leading decimal of a plain ASCII text, 0 when there is none;
// beyond the range of a double it is +/-infinity, below it +/-0.
double ReadDecimal(std::string_view text);

// The number at the start of any UTF-8 text, read as TextToNumber promises.
inline double ReferenceNumber(std::string_view text) { return ReadDecimal(NumberCharacters(text)); }

// Whether two doubles are the same number, the sign of a zero included.
bool SameNumber(double x, double y);

}  // namespace jiajian::fuzz
