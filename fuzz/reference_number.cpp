/*
 * Reduces raw text to ASCII number characters, finds where the decimal in them ends, and converts
 * that slice to a double. NumberCharacters calls InvisibleMarkLength at positions that hold no
 * blank, and its output is what ReadDecimal expects. ReadDecimal relies on LeadingDecimal both for
 * the slice to convert and for the digit counts that separate overflow from underflow. The
 * functions share no state, and a disagreement between the grammar here and std::from_chars aborts
 * the run through FUZZ_CHECK.
 */
#include "reference_number.h"

#include "fuzz_check.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace jiajian::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t k = 0; k < start.size(); ++k) {
        if (text[k] != start[k]) return false;
    }
    return true;
}

}  // namespace

std::size_t InvisibleMarkLength(std::string_view text) {
    // Written out one by one, as the list of what is passed over reads.
    static constexpr std::string_view kMarks[] = {
        "\u200B", "\u200C", "\u200D", "\u2060", "\uFEFF", "\u200E", "\u200F", "\u061C", "\u202A",
        "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"};
    // Every mark is non-ASCII; byte by byte, since libFuzzer hooks memcmp
    // (starts_with) and those hooks on every character were half the
    // target's time.
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x80) return 0;
    // No UTF-8 character is a prefix of another, so at most one mark can match and their order is
    // free.
    for (const std::string_view mark : kMarks) {
        if (StartsWith(text, mark)) return mark.size();
    }
    return 0;
}

std::string NumberCharacters(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    constexpr std::string_view kFullWidthLead = "\xEF\xBC";
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        const std::string_view rest = text.substr(at);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            at += 1;
        } else if (StartsWith(rest, kIdeographicSpace)) {
            at += 3;
        } else if (StartsWith(rest, kNoBreakSpace)) {
            at += 2;
        } else if (const std::size_t mark = InvisibleMarkLength(rest); mark > 0) {
            // A sign already counts as the start: a mark between "-" and "5" leaves just "-",
            // which has no decimal.
            if (!out.empty()) break;  // only before the number
            at += mark;
        } else if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
            out += c;
            at += 1;
        } else if (rest.size() >= 3 && StartsWith(rest, kFullWidthLead)) {
            // The third byte picks the character: EF BC 95 gives 0x95 - 0x90 = 5, so '5'.
            const auto last = static_cast<unsigned char>(rest[2]);
            if (last >= 0x90 && last <= 0x99) {
                out += static_cast<char>('0' + (last - 0x90));
            } else if (last == 0x8B) {
                out += '+';
            } else if (last == 0x8D) {
                out += '-';
            } else if (last == 0x8E) {
                out += '.';
            } else {
                break;
            }
            at += 3;
        } else {
            break;
        }
    }
    return out;
}

std::optional<Decimal> LeadingDecimal(std::string_view text) {
    Decimal d;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        d.negative = text[at] == '-';
        ++at;
    }
    bool point = false;
    for (; at < text.size(); ++at) {
        if (IsDigit(text[at])) {
            d.digits += text[at];
            // Leading zeros count too: "007.5" gives digits "0075" and wholeDigits 3.
            if (!point) ++d.wholeDigits;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Rejects "", "+" and "-.", while "5." and ".5" pass.
    if (d.digits.empty()) return std::nullopt;
    // Set before the exponent is tried, so "12e+" keeps length 2 and its tail is left out.
    d.length = at;

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        bool negative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            negative = text[e] == '-';
            ++e;
        }
        const std::size_t firstDigit = e;
        std::int64_t exponent = 0;
        for (; e < text.size() && IsDigit(text[e]); ++e) {
            exponent = exponent * 10 + (text[e] - '0');
            // Clamping at each step keeps the next product near 10^16, well inside 64 bits. The
            // loop still runs over the remaining digits so that length covers them.
            if (exponent >= kExponentLimit) {
                exponent = kExponentLimit;
                d.exponentSaturated = true;
            }
        }
        if (e > firstDigit) {
            d.hasExponent = true;
            d.exponent = negative ? -exponent : exponent;
            d.length = e;
        }
    }
    return d;
}

double ReadDecimal(std::string_view text) {
    const auto d = LeadingDecimal(text);
    if (!d) return 0.0;
    // from_chars takes no leading '+'; the sign is put back afterwards.
    const std::size_t signLength = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const std::string_view number = text.substr(signLength, d->length - signLength);

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end pointer is also set past the number when the result is out of range, so this holds
    // for both outcomes below.
    FUZZ_CHECK(end == number.data() + number.size(),
               "from_chars stopped early in " + Shown(number) + ": the reference's grammar is wrong");
    // from_chars leaves value untouched here, so it has to be chosen by magnitude.
    if (error == std::errc::result_out_of_range) {
        // The value lies in [10^(m-1), 10^m) for m = (digits before the point
        // counted from the first non-zero one) + exponent: m > 0 overflows.
        const std::size_t firstNonZero = d->digits.find_first_not_of('0');
        FUZZ_CHECK(firstNonZero != std::string::npos, "from_chars found " + Shown(number) + " out of range");
        // "0.001e400" has digits "0001", so 1 - 3 + 400 = 398 gives infinity; "1e-400" gives 1 - 0
        // - 400 = -399, so zero.
        const std::int64_t magnitude = d->wholeDigits - static_cast<std::int64_t>(firstNonZero) + d->exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else {
        FUZZ_CHECK(error == std::errc{}, "from_chars rejected " + Shown(number));
    }
    // Negating also turns an underflowed 0.0 into -0.0, which SameNumber tells apart.
    return d->negative ? -value : value;
}

bool SameNumber(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    // == treats 0.0 and -0.0 as equal, hence the separate sign test.
    return x == y && std::signbit(x) == std::signbit(y);
}

}  // namespace jiajian::fuzz
