#include "conversions.h"

#include "charconv_compat.h"
#include "value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace jiajian {
namespace {

// One character of a text as the number reader sees it.
enum class Token { Digit, Plus, Minus, Point, Exponent, Blank, Invisible, Other, End };

struct Scanned {
    Token token;
    char digit;          // '0'..'9' for Token::Digit
    std::size_t length;  // bytes taken from the text
};

// Full-width forms (U+FF0B plus, U+FF0D minus, U+FF0E full stop, U+FF10..FF19
// digits) are EF BC xx in UTF-8; the ideographic space U+3000 is E3 80 80.
Scanned Scan(std::string_view s, std::size_t at) {
    if (at >= s.size()) return {Token::End, 0, 0};
    const auto c = static_cast<unsigned char>(s[at]);
    if (c >= '0' && c <= '9') return {Token::Digit, static_cast<char>(c), 1};
    switch (c) {
    case '+': return {Token::Plus, 0, 1};
    case '-': return {Token::Minus, 0, 1};
    case '.': return {Token::Point, 0, 1};
    case 'e':
    case 'E': return {Token::Exponent, 0, 1};
    case ' ':
    case '\t':
    case '\n':
    case '\r': return {Token::Blank, 0, 1};
    default: break;
    }
    if (c == 0xEF && at + 2 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0xBC) {
        const auto t = static_cast<unsigned char>(s[at + 2]);
        if (t >= 0x90 && t <= 0x99) return {Token::Digit, static_cast<char>('0' + (t - 0x90)), 3};
        if (t == 0x8B) return {Token::Plus, 0, 3};
        if (t == 0x8D) return {Token::Minus, 0, 3};
        if (t == 0x8E) return {Token::Point, 0, 3};
    }
    if (c == 0xE3 && at + 2 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0x80 &&
        static_cast<unsigned char>(s[at + 2]) == 0x80) {
        return {Token::Blank, 0, 3};
    }
    // The no-break space U+00A0 is C2 A0.
    if (c == 0xC2 && at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0xA0) {
        return {Token::Blank, 0, 2};
    }
    // The arabic letter mark U+061C is D8 9C.
    if (c == 0xD8 && at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0x9C) {
        return {Token::Invisible, 0, 2};
    }
    if (c == 0xE2 && at + 2 < s.size()) {
        const auto second = static_cast<unsigned char>(s[at + 1]);
        const auto third = static_cast<unsigned char>(s[at + 2]);
        // U+200B..U+200F (zero-width space, non-joiner, joiner, the two
        // direction marks) and U+202A..U+202E (embeddings and overrides)
        // are E2 80 xx; U+2060 (word joiner) and U+2066..U+2069 (isolates)
        // are E2 81 xx.
        if (second == 0x80 && ((third >= 0x8B && third <= 0x8F) || (third >= 0xAA && third <= 0xAE))) {
            return {Token::Invisible, 0, 3};
        }
        if (second == 0x81 && (third == 0xA0 || (third >= 0xA6 && third <= 0xA9))) {
            return {Token::Invisible, 0, 3};
        }
    }
    // The byte-order mark U+FEFF is EF BB BF.
    if (c == 0xEF && at + 2 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0xBB &&
        static_cast<unsigned char>(s[at + 2]) == 0xBF) {
        return {Token::Invisible, 0, 3};
    }
    return {Token::Other, 0, 1};
}

// Digits beyond this many cannot change a double's value (a double needs at
// most 767 significant digits to be rounded right); the rest only move the
// decimal exponent.
constexpr std::size_t kMaxDigits = 800;
// A written exponent is held only up to the text's length plus this margin.
// The digits shift the exponent by at most the text's length, so an exponent
// beyond that still leaves the number far outside a double's range (which
// spans about 10^-400 to 10^400), in the same direction, and nothing can
// overflow.
constexpr long long kExponentMargin = 1000;

}  // namespace

double TextToNumber(std::string_view text) {
    std::array<char, kMaxDigits> digits;  // only the first count are read
    std::size_t count = 0;     // significant digits kept
    long long shift = 0;       // decimal exponent contributed by the digits
    bool negative = false;
    bool sawDigit = false, sawPoint = false, inexactTail = false;

    std::size_t at = 0;
    Scanned t = Scan(text, at);
    auto advance = [&] {
        at += t.length;
        t = Scan(text, at);
        while (t.token == Token::Blank) {
            at += t.length;
            t = Scan(text, at);
        }
    };
    // Before the number, the format characters a paste can carry are passed
    // over with the blanks; once the number has begun one stops it, as any
    // character that cannot continue it does.
    while (t.token == Token::Blank || t.token == Token::Invisible) advance();

    if (t.token == Token::Plus || t.token == Token::Minus) {
        negative = t.token == Token::Minus;
        advance();
    }
    for (;; advance()) {
        if (t.token == Token::Digit) {
            sawDigit = true;
            if (count == 0 && t.digit == '0') {
                if (sawPoint) --shift;  // leading zeros after the point
            } else if (count < kMaxDigits) {
                digits[count++] = t.digit;
                if (sawPoint) --shift;
            } else {
                if (t.digit != '0') inexactTail = true;
                if (!sawPoint) ++shift;
            }
        } else if (t.token == Token::Point && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) return 0.0;

    const long long exponentLimit = static_cast<long long>(text.size()) + kExponentMargin;
    long long exponent = 0;
    if (t.token == Token::Exponent) {
        advance();
        bool expNegative = false;
        if (t.token == Token::Plus || t.token == Token::Minus) {
            expNegative = t.token == Token::Minus;
            advance();
        }
        for (; t.token == Token::Digit; advance()) {
            exponent = std::min(exponent * 10 + (t.digit - '0'), exponentLimit);
        }
        if (expNegative) exponent = -exponent;
    }
    if (count == 0) return negative ? -0.0 : 0.0;

    // A dropped non-zero tail only matters when the kept digits stand exactly
    // halfway between two doubles; such a halfway value has at most 767
    // significant digits, so the last kept digit is then 0, and a 1 there
    // tips the rounding the way the whole text would.
    if (inexactTail && digits[kMaxDigits - 1] == '0') digits[kMaxDigits - 1] = '1';
    const long long decimalExponent = exponent + shift;

    // digits "d1d2...dn" times 10^decimalExponent, handed to from_chars as
    // "d1d2...dn" followed by "e<exp>".
    std::array<char, kMaxDigits + 24> buffer;
    std::size_t n = 0;
    for (std::size_t k = 0; k < count; ++k) buffer[n++] = digits[k];
    buffer[n++] = 'e';
    const auto written = std::to_chars(buffer.data() + n, buffer.data() + buffer.size(), decimalExponent);
    n = static_cast<std::size_t>(written.ptr - buffer.data());

    double value = 0.0;
    const auto [end, error] = charconv::FromChars(buffer.data(), buffer.data() + n, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // The digits are not all zero: a number of at least 1 overflowed, a
        // smaller one underflowed.
        const long long magnitude = decimalExponent + static_cast<long long>(count);
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

namespace {

std::string DigitsOf(double v) {
    std::array<char, 400> buffer{};
    const bool whole = std::isfinite(v) && v == std::floor(v);
    const auto result = whole ? charconv::ToCharsFixed(buffer.data(), buffer.data() + buffer.size(), v)
                              : charconv::ToChars(buffer.data(), buffer.data() + buffer.size(), v);
    return std::string(buffer.data(), result.ptr);
}

std::string DigitsOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Single: {
        // Shortest text that reads back as the same single, so 0.1f is "0.1".
        const auto f = static_cast<float>(v.toDouble());
        if (std::isfinite(f) && f == std::floor(f)) return DigitsOf(static_cast<double>(f));
        std::array<char, 64> buffer{};
        const auto result = charconv::ToChars(buffer.data(), buffer.data() + buffer.size(), f);
        return std::string(buffer.data(), result.ptr);
    }
    default: return DigitsOf(v.toDouble());
    }
}

}  // namespace

std::string NumberToSignedText(const Value& v) {
    std::string digits = DigitsOf(v);
    if (!digits.empty() && digits.front() == '-') return digits;
    return ' ' + digits;
}

std::string ValueToText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return {};
    case Value::Kind::Text: return v.text();
    case Value::Kind::Bool: return v.toDouble() != 0.0 ? "True" : "False";
    default: return DigitsOf(v);
    }
}

}  // namespace jiajian
