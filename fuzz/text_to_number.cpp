// Fuzz target: TextToNumber over arbitrary bytes.
//
// Every input is read both by TextToNumber and by the plain reference reading
// in reference_number.h; the two must give the same double, and never NaN.
// Then the decimal numbers found in the input are written again in ways that
// must not change their value: blanks between the characters, full-width
// forms, invisible marks before it, extra zeros, the point moved against the
// exponent, and a character after the number that cannot continue it.

#include "conversions.h"
#include "fuzz_check.h"
#include "reference_number.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using jiajian::TextToNumber;
using namespace jiajian::fuzz;

// Decides how to rewrite a number; seeded from the input, so a run repeats.
class Choices {
public:
    explicit Choices(std::string_view text) {
        m_state = 14695981039346656037ULL;  // FNV-1a over the input
        for (const char c : text) m_state = (m_state ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    std::uint64_t Next() {  // SplitMix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
    std::uint64_t m_state;
};

constexpr std::array<std::string_view, 6> kBlanks = {" ", "\t", "\r", "\n", "\xE3\x80\x80", "\xC2\xA0"};

// Invisible marks a paste can carry, passed over before a number.
constexpr std::array<std::string_view, 6> kMarks = {
    "\xEF\xBB\xBF" /* byte-order mark */, "\xE2\x80\x8B" /* zero-width space */,
    "\xE2\x80\x8E" /* left-to-right mark */, "\xD8\x9C" /* arabic letter mark */,
    "\xE2\x80\xAE" /* right-to-left override */, "\xE2\x81\xA6" /* left-to-right isolate */};

// Characters that cannot continue any number: letters, CJK text and
// punctuation, a full-width e and comma, a cut or invalid UTF-8 sequence, and
// the invisible marks, which are passed over only before a number.
constexpr std::array<std::string_view, 13> kStops = {
    "x", "\xE4\xB8\xAA" /* 个 */, "=", ",", "\xFF", "\xEF\xBC", "\xEF\xBD\x85" /* ｅ */,
    "\xEF\xBC\x8C" /* ， */, "\xE3\x80\x81" /* 、 */, "\xE3\x80", "\xEF\xBB\xBF", "\xE2\x80\x8B",
    "\xE2\x81\xA9" /* pop directional isolate */};

std::string FullWidth(char c) {
    if (c >= '0' && c <= '9') return std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
    switch (c) {
    case '+': return "\xEF\xBC\x8B";
    case '-': return "\xEF\xBC\x8D";
    case '.': return "\xEF\xBC\x8E";
    default: return std::string(1, c);
    }
}

std::string WithBlanks(std::string_view number, Choices& choose) {
    std::string out;
    for (std::size_t k = 0; k <= number.size(); ++k) {
        while (choose.OneIn(3)) out += kBlanks[choose.Below(kBlanks.size())];
        if (k < number.size()) out += number[k];
    }
    return out;
}

// Marks and blanks in front of the number, as a paste from another
// program can put them there.
std::string AfterMarks(std::string_view number, Choices& choose) {
    std::string out;
    do {
        out += choose.OneIn(3) ? kBlanks[choose.Below(kBlanks.size())] : kMarks[choose.Below(kMarks.size())];
    } while (choose.OneIn(2));
    return out + std::string(number);
}

std::string InFullWidth(std::string_view number, Choices& choose) {
    const bool all = choose.OneIn(2);
    std::string out;
    for (const char c : number) out += all || choose.OneIn(2) ? FullWidth(c) : std::string(1, c);
    return out;
}

std::string SignOf(std::string_view number) {
    return !number.empty() && (number[0] == '+' || number[0] == '-') ? std::string(1, number[0]) : "";
}

// The exponent as written ("e-5"), or "" when there is none.
std::string_view ExponentOf(std::string_view number, const Decimal& d) {
    return d.hasExponent ? number.substr(number.find_first_of("eE")) : std::string_view{};
}

// How many zeros to put on either side of the digits: in half the numbers
// enough to carry the digits past the 800 that TextToNumber keeps.
std::size_t Zeros(Choices& choose) { return choose.OneIn(2) ? choose.Below(1200) : choose.Below(12); }

// Zeros in front of the first digit and after the last one (behind a point).
std::string Padded(std::string_view number, const Decimal& d, Choices& choose) {
    const auto digits = std::string_view(d.digits);
    const auto whole = static_cast<std::size_t>(d.wholeDigits);
    return SignOf(number) + std::string(Zeros(choose), '0') + std::string(digits.substr(0, whole)) + "." +
           std::string(digits.substr(whole)) + std::string(Zeros(choose), '0') +
           std::string(ExponentOf(number, d));
}

// The same number with its point moved `shift` places to the right and the
// exponent lowered by as much.
std::string Shifted(std::string_view number, const Decimal& d, std::int64_t shift) {
    const std::int64_t whole = d.wholeDigits + shift;
    const auto count = static_cast<std::int64_t>(d.digits.size());
    std::string mantissa;
    if (whole <= 0) {
        mantissa = "0." + std::string(static_cast<std::size_t>(-whole), '0') + d.digits;
    } else if (whole >= count) {
        mantissa = d.digits + std::string(static_cast<std::size_t>(whole - count), '0');
    } else {
        mantissa = d.digits.substr(0, static_cast<std::size_t>(whole)) + "." +
                   d.digits.substr(static_cast<std::size_t>(whole));
    }
    return SignOf(number) + mantissa + "e" + std::to_string(d.exponent - shift);
}

void ExpectSame(std::string_view variant, double expected, std::string_view how, std::string_view number) {
    const double value = TextToNumber(variant);
    FUZZ_CHECK(SameNumber(value, expected),
               std::string(how) + " changed the value of " + Shown(number) + "\n  written as " +
                   Shown(variant) + "\n  read " + Shown(value) + ", expected " + Shown(expected));
}

// A plain ASCII decimal: TextToNumber must read it as from_chars does, and
// read another writing of it the same. Each number gets one of the writings,
// chosen from the input: checking all of them on every input made each input
// several times longer to read and cut the inputs a second tenfold, so every
// kind of writing was checked less often per second than one chosen writing
// is now.
void CheckDecimal(std::string_view number, const Decimal& d, Choices& choose) {
    const double value = TextToNumber(number);
    const double expected = ReadDecimal(number);
    FUZZ_CHECK(SameNumber(value, expected), "decimal " + Shown(number) + "\n  read " + Shown(value) +
                                                ", from_chars reads " + Shown(expected));

    switch (choose.Below(d.exponentSaturated ? 7 : 8)) {
    case 0: ExpectSame(WithBlanks(number, choose), value, "blanks", number); break;
    case 1: ExpectSame(InFullWidth(number, choose), value, "full-width forms", number); break;
    case 2:
        ExpectSame(InFullWidth(WithBlanks(number, choose), choose), value, "blanks and full-width forms", number);
        break;
    case 3: {
        const std::string stop(kStops[choose.Below(kStops.size())]);
        ExpectSame(std::string(number) + stop + (choose.OneIn(2) ? "7" : ""), value, "a character after it",
                   number);
        break;
    }
    case 4: ExpectSame(Padded(number, d, choose), value, "zeros around the digits", number); break;
    case 5: ExpectSame(AfterMarks(number, choose), value, "invisible marks before it", number); break;
    default: {
        // Mostly a few places; now and then far enough that the written
        // exponent and the digits' own shift each leave a double's range
        // (texts of about 100 kB: milliseconds each under the sanitizers).
        const auto places = choose.OneIn(64) ? static_cast<std::int64_t>(100'000 + choose.Below(2'000))
                                            : static_cast<std::int64_t>(choose.Below(80));
        const std::int64_t shift = choose.OneIn(2) ? places : -places;
        ExpectSame(Shifted(number, d, shift), value, "moving the point against the exponent", number);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Choices choose(text);

    const double value = TextToNumber(text);
    FUZZ_CHECK(!std::isnan(value), "NaN for " + Shown(text));
    const double expected = ReferenceNumber(text);
    FUZZ_CHECK(SameNumber(value, expected),
               "text " + Shown(text) + "\n  read " + Shown(value) + ", the reference reads " + Shown(expected));

    // The decimal the input starts with, and the one its number characters
    // alone start with (so that random bytes still give many decimals).
    // (A text that is a plain decimal gives the same one twice: it is checked once.)
    std::string_view leading;
    if (const auto d = LeadingDecimal(text)) {
        leading = text.substr(0, d->length);
        CheckDecimal(leading, *d, choose);
    }
    std::string filtered;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') filtered += c;
    }
    if (const auto d = LeadingDecimal(filtered)) {
        const std::string_view number = std::string_view(filtered).substr(0, d->length);
        if (number != leading) CheckDecimal(number, *d, choose);
    }
    return 0;
}
