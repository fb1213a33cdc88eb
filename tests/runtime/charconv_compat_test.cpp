// The runtime's own floating-point conversions (fast_float and Dragonbox with
// its formatting), the same in every build, and its <=> on texts. The
// expected texts are those of a standard library that has floating-point
// from_chars/to_chars (libstdc++ 12); where one is at hand (not in the
// browser build), every row and the sweeps below also hold the runtime's
// conversions to it value by value.

#include "charconv_compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace jiajian::charconv {
namespace {

// The bits of a value, so -0 and 0 differ (std::bit_cast is missing from some
// of the libraries this runs with).
template <typename To, typename From>
To BitCast(From from) {
    // memcpy below fills sizeof(To) bytes from the source; with unequal sizes it would read past
    // the source or copy only part of it.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes is the defined way to see a value's representation; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The standard functions to hold the runtime's to, where the library has them.
#if defined(__cpp_lib_to_chars)
constexpr bool kHaveStandard = true;
#else
// The plain if statements on this constant are still compiled here, which is why StandardWritten
// needs a body in this build too.
constexpr bool kHaveStandard = false;
#endif

// Selects the conversion under test: the shortest text of a double, the shortest text of a single,
// or fixed notation for a double.
enum class Format { Shortest, ShortestSingle, Fixed };

// One row that both writers must meet: the runtime's and, where there is one, the standard
// library's.
struct WriteCase {
    const char* name;
    Format format;
    double value;  // a single for ShortestSingle, exact as a double
    const char* expected;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

// Gives the text or a marker for the error, so a test can compare one string either way. The
// default room of 400 holds the fixed text of any double: the largest has 309 digits, and the
// tiniest ones need about 327 characters with sign, zero and point.
std::string Written(Format format, double value, std::size_t room = 400) {
    // The buffer is exactly as long as the room, and its filler would show up in the result if the
    // returned end lay beyond what was written.
    std::string buffer(room, '#');
    char* first = buffer.data();
    char* last = first + room;
    std::to_chars_result r{};
    switch (format) {
    case Format::Shortest: r = ToChars(first, last, value); break;
    // The cast selects the overload for singles. It matters to the text: 0.1f widened to a double
    // would need many more digits to read back.
    case Format::ShortestSingle: r = ToChars(first, last, static_cast<float>(value)); break;
    case Format::Fixed: r = ToCharsFixed(first, last, value); break;
    }
    // Errors are sorted out before the pointer is used, since on a failure it does not mark the
    // end of a text.
    if (r.ec == std::errc::value_too_large) return "<too large>";
    if (r.ec != std::errc{}) return "<error>";
    // No terminator is written, so the length comes from the returned pointer alone.
    return std::string(first, r.ptr);
}

// The same through std::to_chars.
std::string StandardWritten(Format format, double value, std::size_t room = 400) {
    std::string buffer(room, '#');
    char* first = buffer.data();
    char* last = first + room;
    std::to_chars_result r{};
#if defined(__cpp_lib_to_chars)
    // The floating-point overloads exist only under this macro, so the choice has to be made by
    // the preprocessor and not by kHaveStandard.
    switch (format) {
    case Format::Shortest: r = std::to_chars(first, last, value); break;
    case Format::ShortestSingle: r = std::to_chars(first, last, static_cast<float>(value)); break;
    case Format::Fixed: r = std::to_chars(first, last, value, std::chars_format::fixed); break;
    }
#else
    (void)format, (void)value, (void)last;
    // Keeps the function compiling without the library. Callers test kHaveStandard first; a call
    // made all the same would give "<error>".
    r = {first, std::errc::not_supported};
#endif
    if (r.ec == std::errc::value_too_large) return "<too large>";
    if (r.ec != std::errc{}) return "<error>";
    return std::string(first, r.ptr);
}

class ToCharsTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ToCharsTest, WritesAsTheStandardLibraryDoes) {
    EXPECT_EQ(Written(GetParam().format, GetParam().value), GetParam().expected);
    // The library is held to the same expected text, so a mistaken row shows up as a failure of
    // both writers.
    if (kHaveStandard) {
        EXPECT_EQ(StandardWritten(GetParam().format, GetParam().value), GetParam().expected);
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The shortest form is chosen by length: 0.001 and 1e-03 both take 5 characters, so fixed wins the
// tie, while 0.0001 takes 6 against 5 for 1e-04. 1e15 would need 16 digits against 5 characters.
// Fixed notation gives the exact value of a whole number, so 1e23 comes out as the double nearest
// to it, 99999999999999991611392.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToCharsTest,
    testing::Values(
        WriteCase{"Whole", Format::Shortest, 123456, "123456"},
        WriteCase{"Tenth", Format::Shortest, 0.1, "0.1"},
        WriteCase{"Negative", Format::Shortest, -2.5, "-2.5"},
        WriteCase{"Zero", Format::Shortest, 0.0, "0"},
        WriteCase{"NegativeZero", Format::Shortest, -0.0, "-0"},
        WriteCase{"Infinity", Format::Shortest, kInf, "inf"},
        WriteCase{"NegativeInfinity", Format::Shortest, -kInf, "-inf"},
        WriteCase{"NotANumber", Format::Shortest, std::numeric_limits<double>::quiet_NaN(), "nan"},
        // Fixed when it is no longer than scientific, which wins otherwise.
        WriteCase{"FixedOnATie", Format::Shortest, 0.001, "0.001"},
        WriteCase{"ScientificWhenShorter", Format::Shortest, 0.0001, "1e-04"},
        WriteCase{"HundredIsFixed", Format::Shortest, 100, "100"},
        WriteCase{"LargeRoundIsScientific", Format::Shortest, 1e15, "1e+15"},
        WriteCase{"LargeWithDigitsIsFixed", Format::Shortest, 123456789012345678.0, "123456789012345680"},
        WriteCase{"ThreeDigitExponent", Format::Shortest, 1.5e300, "1.5e+300"},
        WriteCase{"LeastSubnormal", Format::Shortest, 5e-324, "5e-324"},
        WriteCase{"Largest", Format::Shortest, std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        WriteCase{"SeventeenDigits", Format::Shortest, 0.30000000000000004, "0.30000000000000004"},
        // At a power of two the nearest decimal of the shortest length can
        // fall below the values that read back; the one above it does not.
        WriteCase{"PowerOfTwoBelowNearest", Format::Shortest, 0x1p-1017, "7.120236347223045e-307"},
        WriteCase{"SingleTenth", Format::ShortestSingle, 0.1f, "0.1"},
        WriteCase{"SingleWhole", Format::ShortestSingle, 16777216.0f, "16777216"},
        WriteCase{"SingleLarge", Format::ShortestSingle, 1e10f, "1e+10"},
        WriteCase{"SingleSmall", Format::ShortestSingle, 1e-5f, "1e-05"},
        WriteCase{"SingleLargest", Format::ShortestSingle, 3.4028234663852886e38, "3.4028235e+38"},
        WriteCase{"SingleDraw", Format::ShortestSingle, 0x1.fffffep-1f, "0.99999994"},
        WriteCase{"SinglePowerOfTwoBelowNearest", Format::ShortestSingle, 0x1p87f, "1.5474251e+26"},
        // Fixed writes a whole number with every digit it has.
        WriteCase{"FixedWhole", Format::Fixed, 20, "20"},
        WriteCase{"FixedNegativeWhole", Format::Fixed, -5, "-5"},
        WriteCase{"FixedNegativeZero", Format::Fixed, -0.0, "-0"},
        WriteCase{"FixedBeyondTwoToThe53", Format::Fixed, 0x1p60, "1152921504606846976"},
        WriteCase{"FixedTenToThe23", Format::Fixed, 1e23, "99999999999999991611392"},
        WriteCase{"FixedFraction", Format::Fixed, 0.0001, "0.0001"},
        WriteCase{"FixedFractionWithWholePart", Format::Fixed, 12.375, "12.375"},
        WriteCase{"FixedInfinity", Format::Fixed, -kInf, "-inf"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Takes the room to the exact length of a text and one below it, where the writer must report the
// failure rather than cut the text short.
TEST(ToChars, ReportsATextThatDoesNotFit) {
    struct Room {
        Format format;
        double value;
        std::size_t room;
        const char* expected;
    };
    // 0.30000000000000004 has 19 characters, so 19 is enough and 18 is not; fixed 1e23 has 23
    // digits. 1.5e+300 needs 8 characters and gets 7, and -0 needs 2 and gets 1, so the sign
    // counts as well.
    for (const Room& c : {Room{Format::Shortest, 0.30000000000000004, 19, "0.30000000000000004"},
                          Room{Format::Shortest, 0.30000000000000004, 18, "<too large>"},
                          Room{Format::Fixed, 1e23, 23, "99999999999999991611392"},
                          Room{Format::Fixed, 1e23, 22, "<too large>"},
                          Room{Format::Shortest, 1.5e300, 7, "<too large>"},
                          Room{Format::ShortestSingle, -0.0, 1, "<too large>"}}) {
        EXPECT_EQ(Written(c.format, c.value, c.room), c.expected) << c.value << " in " << c.room;
        if (kHaveStandard) {
            EXPECT_EQ(StandardWritten(c.format, c.value, c.room), c.expected) << c.value;
        }
    }
}

// One text with all that reading it must yield: the error, the value and how far the reader got.
// On a range error the whole number still counts as taken; on an invalid one nothing does.
struct ReadCase {
    const char* name;
    const char* text;
    std::errc error;
    double expected;   // the value read, or untouched (kUntouched) on an error
    std::size_t used;  // characters taken
    // std::from_chars also reads "inf" and "nan"; the runtime reads decimals
    // only, so there the two part by design.
    bool decimalOnly = false;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Put into the variable before each read. No row expects it as a value read, so finding it
// afterwards shows that a failed read left the variable alone.
constexpr double kUntouched = -12345.0;

class FromCharsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(FromCharsTest, ReadsAsTheStandardLibraryDoes) {
    const ReadCase& c = GetParam();
    double value = kUntouched;
    // The range ends before the terminating zero, so the reader has to stop by the given end and
    // not by a terminator.
    const auto r = FromChars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(r.ec, c.error);
    EXPECT_EQ(r.ptr - c.text, static_cast<std::ptrdiff_t>(c.used));
    // Compared as bits because -0.0 == 0.0 holds, and the NegativeZero row would pass with the
    // sign lost.
    EXPECT_EQ(BitCast<std::uint64_t>(value), BitCast<std::uint64_t>(c.expected))
        << value << " instead of " << c.expected;
#if defined(__cpp_lib_to_chars)
    // Rows with inf and nan are left out here, since the library reads them as values where the
    // runtime reports an invalid argument.
    if (!c.decimalOnly) {
        double theirs = kUntouched;
        const auto s = std::from_chars(c.text, c.text + std::strlen(c.text), theirs);
        EXPECT_EQ(s.ec, c.error) << "std::from_chars";
        EXPECT_EQ(s.ptr - c.text, static_cast<std::ptrdiff_t>(c.used)) << "std::from_chars";
        EXPECT_EQ(BitCast<std::uint64_t>(theirs), BitCast<std::uint64_t>(c.expected)) << "std::from_chars";
    }
#endif
}

// From 2 to the 53rd, 9007199254740992, doubles lie 2 apart, so ...993 is halfway and goes down to
// ...992, and ...995 goes up to ...996, each time to the even significand. 2e-324 is under half
// the least subnormal and would round to zero, which is a range error, while 0e999 is a true zero
// and no error. In "3e" the exponent has no digits, so only the 3 is taken.
INSTANTIATE_TEST_SUITE_P(
    Texts, FromCharsTest,
    testing::Values(
        ReadCase{"Whole", "20", std::errc{}, 20, 2},
        ReadCase{"Fraction", "0.1", std::errc{}, 0.1, 3},
        ReadCase{"Exponent", "25e-1", std::errc{}, 2.5, 5},
        ReadCase{"NegativeZero", "-0", std::errc{}, -0.0, 2},
        ReadCase{"ZeroWithHugeExponent", "0e999", std::errc{}, 0, 5},
        // Halfway between two doubles: to the even one.
        ReadCase{"HalfwayToEvenBelow", "9007199254740993", std::errc{}, 9007199254740992.0, 16},
        ReadCase{"HalfwayToEvenAbove", "9007199254740995", std::errc{}, 9007199254740996.0, 16},
        ReadCase{"JustAboveHalfway", "9007199254740993000000000000000000000001e-24", std::errc{},
                 9007199254740994.0, 44},
        ReadCase{"LeastSubnormal", "5e-324", std::errc{}, 5e-324, 6},
        ReadCase{"Subnormal", "1e-320", std::errc{}, 1e-320, 6},
        ReadCase{"BelowLeastSubnormal", "2e-324", std::errc::result_out_of_range, kUntouched, 6},
        ReadCase{"BeyondLargest", "1e400", std::errc::result_out_of_range, kUntouched, 5},
        ReadCase{"NegativeBeyondLargest", "-1e400", std::errc::result_out_of_range, kUntouched, 6},
        ReadCase{"NegativeBelowLeastSubnormal", "-1e-400", std::errc::result_out_of_range, kUntouched, 7},
        ReadCase{"BelowLeastSubnormalAfterZeros", "0.000001e-320", std::errc::result_out_of_range, kUntouched, 13},
        ReadCase{"ZerosWithHugeNegativeExponent", "0.000e-999", std::errc{}, 0, 10},
        ReadCase{"Largest", "17976931348623157e292", std::errc{}, std::numeric_limits<double>::max(), 21},
        // Below halfway to the next power of two the largest double, above it
        // beyond the range.
        ReadCase{"RoundsDownToLargest", "1.7976931348623158e308", std::errc{}, std::numeric_limits<double>::max(), 22},
        ReadCase{"RoundsBeyondLargest", "1.7976931348623159e308", std::errc::result_out_of_range, kUntouched, 22},
        ReadCase{"PointFirst", "-.5e1", std::errc{}, -5, 5},
        // Reading stops where the number does; nothing but a number is read.
        ReadCase{"ExponentWithoutDigits", "3e", std::errc{}, 3, 1},
        ReadCase{"ExponentSignWithoutDigits", "3e+x", std::errc{}, 3, 1},
        ReadCase{"LettersAfter", "7abc", std::errc{}, 7, 1},
        ReadCase{"NoNumber", "abc", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"LeadingPlus", "+5", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"LeadingBlank", " 5", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"Infinity", "inf", std::errc::invalid_argument, kUntouched, 0, true},
        ReadCase{"NegativeInfinity", "-infinity", std::errc::invalid_argument, kUntouched, 0, true},
        ReadCase{"NotANumber", "nan", std::errc::invalid_argument, kUntouched, 0, true},
        ReadCase{"MinusAlone", "-", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"MinusPoint", "-.e5", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"Hexadecimal", "0x10", std::errc{}, 0, 1},
        ReadCase{"PointAlone", ".", std::errc::invalid_argument, kUntouched, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// More digits follow the given end, so a reader that looked past it would give 12345 instead of
// 12.
TEST(FromChars, StopsAtTheEndOfItsRange) {
    const char text[] = "12345";
    double value = 0;
    const auto r = FromChars(text, text + 2, value);
    EXPECT_EQ(r.ec, std::errc{});
    EXPECT_EQ(r.ptr, text + 2);
    EXPECT_EQ(value, 12.0);
}

// Doubles and singles from every part of their range: random bit patterns,
// the finite ones kept.
template <typename T>
std::vector<T> Sample(std::size_t count) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    // A fixed seed makes the engine yield the same bit patterns on every run, so a failing value
    // turns up again.
    std::mt19937_64 engine(20260101);
    std::vector<T> values;
    // Patterns with all exponent bits set are infinities or NaNs and get dropped, about one in 256
    // for singles and one in 2048 for doubles; the loop goes on until count finite values are
    // held.
    while (values.size() < count) {
        // For a single, the cast keeps the low 32 of the engine's 64 bits.
        const T v = BitCast<T>(static_cast<Bits>(engine()));
        if (std::isfinite(v)) values.push_back(v);
    }
    // Numbers of an everyday size, where fixed and scientific notation compete.
    std::uniform_real_distribution<T> everyday(-1e6, 1e6);
    // Adds a quarter more on top of count, scaled down by 2 to the power 0 to 39, so the sizes
    // reach from a million to about a millionth and below.
    for (std::size_t k = 0; k < count / 4; ++k) {
        values.push_back(std::ldexp(everyday(engine), -static_cast<int>(k % 40)));
    }
    // Every power of two the type has, subnormals included: for a double from -1021 - 53 = -1074,
    // the least subnormal, up to 1023, and for a single from -125 - 24 = -149 up to 127. They are
    // added on purpose because the gap to the next value below is mostly half the gap above, a
    // case that random bits hardly ever hit.
    for (int k = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         k < std::numeric_limits<T>::max_exponent; ++k) {
        values.push_back(std::ldexp(T{1}, k));
    }
    return values;
}

template <typename T>
std::string Shortest(T v) {
    // Room for any shortest text: the longest of a double, such as -2.2250738585072014e-308, has
    // 24 characters. The error code is therefore not looked at.
    char buffer[64];
    const auto r = ToChars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Needs no standard to_chars, so this sweep also runs in builds where the comparison with the
// library is skipped.
TEST(RoundTrip, EveryTextReadsBackAsItsValue) {
    for (const double v : Sample<double>(100000)) {
        const std::string text = Shortest(v);
        double back = 0;
        const auto r = FromChars(text.data(), text.data() + text.size(), back);
        // ASSERT ends the test at the first bad value instead of reporting on thousands of them.
        ASSERT_EQ(r.ec, std::errc{}) << text;
        // A reader that stopped early could still give the right value for some texts, so the end
        // is checked as well.
        ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(BitCast<std::uint64_t>(back), BitCast<std::uint64_t>(v)) << text;
    }
    for (const float f : Sample<float>(100000)) {
        const std::string text = Shortest(f);
        // strtof rounds the text once, straight to a single. Reading it as a double and narrowing
        // that would round twice and could miss the value.
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    }
}

#if defined(__cpp_lib_to_chars)
template <typename T>
std::string Standard(T v, bool fixed = false) {
    // Sized for the fixed notation, where the tiniest doubles take over 300 characters; the
    // shortest form needs far less.
    char buffer[400];
    // Without a format argument std::to_chars itself picks the shorter of fixed and scientific,
    // which is the rule Shortest has to match.
    const auto r = fixed ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Both read a text alike: the same error, the same end, the same bits.
void ExpectReadAlike(const std::string& text) {
    // Both start from the same marker, so after an error the bits agree only if neither wrote to
    // its variable or both wrote the same.
    double mine = kUntouched, theirs = kUntouched;
    const auto a = FromChars(text.data(), text.data() + text.size(), mine);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    // ASSERT returns from this helper only; the caller's loop goes on with its next text.
    ASSERT_EQ(a.ec, b.ec) << text;
    ASSERT_EQ(a.ptr, b.ptr) << text;
    ASSERT_EQ(BitCast<std::uint64_t>(mine), BitCast<std::uint64_t>(theirs)) << text;
}

TEST(AgainstStandard, WritesEveryValueAlike) {
    for (const double v : Sample<double>(300000)) {
        // Hexfloat prints the value exactly in the failure message, so it does not depend on the
        // decimal writers being compared.
        ASSERT_EQ(Shortest(v), Standard(v)) << std::hexfloat << v;
        // Fixed texts go through Written for its larger buffer; the 64 characters in Shortest
        // would not hold them.
        ASSERT_EQ(Written(Format::Fixed, v), Standard(v, true)) << std::hexfloat << v;
    }
    for (const float f : Sample<float>(300000)) ASSERT_EQ(Shortest(f), Standard(f)) << std::hexfloat << f;
}

TEST(AgainstStandard, ReadsEveryTextAlike) {
    std::mt19937_64 engine(7);
    // Zeros may lead, and n = 0 gives an empty text, which the second loop relies on for its texts
    // without a mantissa.
    auto digits = [&](std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k) s += static_cast<char>('0' + engine() % 10);
        return s;
    };
    // Exponents run from -400 to 399, past both ends of the range, so overflow and underflow are
    // met too. Every fiftieth text gets 760 digits more, 761 to 800 in all, around the 767
    // significant digits that the exact value of a double can have.
    for (int k = 0; k < 20000; ++k) {
        // As the reader hands them over: up to 800 digits and an exponent.
        ExpectReadAlike(digits(1 + engine() % 40) + (k % 50 == 0 ? digits(760) : "") + "e" +
                        std::to_string(static_cast<int>(engine() % 800) - 400));
    }
    for (int k = 0; k < 50000; ++k) {
        // Any decimal: a sign, zeros first, the point anywhere or nowhere, an
        // exponent or not, and what may follow that cannot continue it.
        std::string text = engine() % 4 == 0 ? "-" : "";
        // In one text of three up to 29 zeros come first, which must not count as significant
        // digits.
        text += std::string(engine() % 3 == 0 ? engine() % 30 : 0, '0');
        const std::string mantissa = digits(engine() % 25);
        // Ranges from 0 to the size plus 1, where the last value means no point. For "123", 0
        // gives ".123", 3 gives "123." and 4 gives "123".
        const std::size_t point = engine() % (mantissa.size() + 2);
        text += point <= mantissa.size() ? mantissa.substr(0, point) + "." + mantissa.substr(point) : mantissa;
        switch (engine() % 4) {
        case 0: break;
        case 1: text += "e" + std::to_string(static_cast<int>(engine() % 700) - 350); break;
        // One to four exponent digits, so up to 9999 either way, far outside what a double can
        // hold.
        case 2: text += (engine() % 2 ? "E+" : "e-") + digits(1 + engine() % 4); break;
        // An exponent mark without digits does not belong to the number, so both readers have to
        // stop before it, as in the rows "3e" and "3e+x".
        default: text += engine() % 2 ? "e" : "E+"; break;
        }
        // Letters that cannot continue the number; the returned end has to lie before them.
        if (engine() % 3 == 0) text += "x1";
        ExpectReadAlike(text);
    }
    // The standard's shortest text of every sampled value, and a digit more.
    for (const double v : Sample<double>(50000)) {
        ExpectReadAlike(Standard(v));
        char buffer[64];
        // A precision of 17 means 17 digits after the point, 18 significant ones, where 17 are
        // enough to tell any two doubles apart.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 17);
        ExpectReadAlike(std::string(buffer, r.ptr));
    }
}
#else
// Has the name of the test in the other branch, so a build without the library lists it as
// skipped.
TEST(AgainstStandard, WritesEveryValueAlike) {
    GTEST_SKIP() << "no standard floating-point to_chars here to compare with";
}
#endif

// Two texts and the order of the left one to the right one; the test works out the swapped order
// itself, so each pair is listed once.
struct OrderCase {
    const char* name;
    const char* left;
    const char* right;
    std::strong_ordering expected;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class CompareTextTest : public testing::TestWithParam<OrderCase> {};

TEST_P(CompareTextTest, OrdersByteByByte) {
    const OrderCase& c = GetParam();
    EXPECT_TRUE(CompareText(c.left, c.right) == c.expected);
    // <=> binds tighter than ==, so the right side is 0 <=> expected, which turns the order round:
    // less becomes greater, and equal stays equal.
    EXPECT_TRUE(CompareText(c.right, c.left) == 0 <=> c.expected);
}

// Bytes are compared as unsigned: 加 begins with 0xE5 and so follows "~", 0x7E, where a signed char
// would be negative and come first. Digits have no numeric meaning, so "10" precedes "9".
INSTANTIATE_TEST_SUITE_P(
    Texts, CompareTextTest,
    testing::Values(OrderCase{"Equal", "第 1题", "第 1题", std::strong_ordering::equal},
                    OrderCase{"EmptyFirst", "", "a", std::strong_ordering::less},
                    OrderCase{"PrefixFirst", "ab", "abc", std::strong_ordering::less},
                    OrderCase{"DigitsAsText", "10", "9", std::strong_ordering::less},
                    OrderCase{"CapitalsFirst", "Z", "a", std::strong_ordering::less},
                    // UTF-8 bytes above 0x7F order after every ASCII byte.
                    OrderCase{"ChineseAfterAscii", "~", "加", std::strong_ordering::less}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jiajian::charconv
