// The fallback conversions the runtime uses where the standard library lacks
// floating-point from_chars/to_chars or <=> on texts (the browser build). The
// expected texts are those of a standard library that has them (libstdc++
// 12); where one is at hand, the sweeps below also hold the fallbacks to it
// value by value.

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
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

enum class Format { Shortest, ShortestSingle, Fixed };

struct WriteCase {
    const char* name;
    Format format;
    double value;  // a single for ShortestSingle, exact as a double
    const char* expected;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

std::string Written(Format format, double value, std::size_t room = 400) {
    std::string buffer(room, '#');
    char* first = buffer.data();
    char* last = first + room;
    std::to_chars_result r{};
    switch (format) {
    case Format::Shortest: r = FallbackToChars(first, last, value); break;
    case Format::ShortestSingle: r = FallbackToChars(first, last, static_cast<float>(value)); break;
    case Format::Fixed: r = FallbackToCharsFixed(first, last, value); break;
    }
    if (r.ec == std::errc::value_too_large) return "<too large>";
    if (r.ec != std::errc{}) return "<error>";
    return std::string(first, r.ptr);
}

class FallbackToCharsTest : public testing::TestWithParam<WriteCase> {};

TEST_P(FallbackToCharsTest, WritesAsTheStandardLibraryDoes) {
    EXPECT_EQ(Written(GetParam().format, GetParam().value), GetParam().expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, FallbackToCharsTest,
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

TEST(FallbackToChars, ReportsATextThatDoesNotFit) {
    EXPECT_EQ(Written(Format::Shortest, 0.30000000000000004, 19), "0.30000000000000004");
    EXPECT_EQ(Written(Format::Shortest, 0.30000000000000004, 18), "<too large>");
    EXPECT_EQ(Written(Format::Fixed, 1e23, 22), "<too large>");
    EXPECT_EQ(Written(Format::ShortestSingle, -0.0, 1), "<too large>");
}

struct ReadCase {
    const char* name;
    const char* text;
    std::errc error;
    double expected;   // the value read, or untouched (kUntouched) on an error
    std::size_t used;  // characters taken
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

constexpr double kUntouched = -12345.0;

class FallbackFromCharsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(FallbackFromCharsTest, ReadsAsTheStandardLibraryDoes) {
    const ReadCase& c = GetParam();
    double value = kUntouched;
    const auto r = FallbackFromChars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(r.ec, c.error);
    EXPECT_EQ(r.ptr - c.text, static_cast<std::ptrdiff_t>(c.used));
    EXPECT_EQ(BitCast<std::uint64_t>(value), BitCast<std::uint64_t>(c.expected))
        << value << " instead of " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FallbackFromCharsTest,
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
        ReadCase{"Largest", "17976931348623157e292", std::errc{}, std::numeric_limits<double>::max(), 21},
        // Reading stops where the number does; nothing but a number is read.
        ReadCase{"ExponentWithoutDigits", "3e", std::errc{}, 3, 1},
        ReadCase{"ExponentSignWithoutDigits", "3e+x", std::errc{}, 3, 1},
        ReadCase{"LettersAfter", "7abc", std::errc{}, 7, 1},
        ReadCase{"NoNumber", "abc", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"LeadingPlus", "+5", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"LeadingBlank", " 5", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"Infinity", "inf", std::errc::invalid_argument, kUntouched, 0},
        ReadCase{"Hexadecimal", "0x10", std::errc{}, 0, 1},
        ReadCase{"PointAlone", ".", std::errc::invalid_argument, kUntouched, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(FallbackFromChars, StopsAtTheEndOfItsRange) {
    const char text[] = "12345";
    double value = 0;
    const auto r = FallbackFromChars(text, text + 2, value);
    EXPECT_EQ(r.ec, std::errc{});
    EXPECT_EQ(r.ptr, text + 2);
    EXPECT_EQ(value, 12.0);
}

// Doubles and singles from every part of their range: random bit patterns,
// the finite ones kept.
template <typename T>
std::vector<T> Sample(std::size_t count) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    std::mt19937_64 engine(20260101);
    std::vector<T> values;
    while (values.size() < count) {
        const T v = BitCast<T>(static_cast<Bits>(engine()));
        if (std::isfinite(v)) values.push_back(v);
    }
    // Numbers of an everyday size, where fixed and scientific notation compete.
    std::uniform_real_distribution<T> everyday(-1e6, 1e6);
    for (std::size_t k = 0; k < count / 4; ++k) {
        values.push_back(std::ldexp(everyday(engine), -static_cast<int>(k % 40)));
    }
    for (int k = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         k < std::numeric_limits<T>::max_exponent; ++k) {
        values.push_back(std::ldexp(T{1}, k));
    }
    return values;
}

template <typename T>
std::string Shortest(T v) {
    char buffer[64];
    const auto r = FallbackToChars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

TEST(FallbackRoundTrip, EveryTextReadsBackAsItsValue) {
    for (const double v : Sample<double>(20000)) {
        const std::string text = Shortest(v);
        double back = 0;
        const auto r = FallbackFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc{}) << text;
        ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(back, v) << text;
    }
    for (const float f : Sample<float>(20000)) {
        const std::string text = Shortest(f);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    }
}

// The fallbacks stand on the C library's strtod and printf rounding
// correctly, as glibc's and musl's do. The Windows C runtime (Wine's, at
// least) does not at the far ends of the range: there 2^-792 read back from
// 16 digits. A Windows build has the standard conversions anyway.
#if defined(__cpp_lib_to_chars) && !defined(_WIN32)
template <typename T>
std::string Standard(T v, bool fixed = false) {
    char buffer[400];
    const auto r = fixed ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

TEST(FallbackAgainstStandard, WritesEveryValueAlike) {
    for (const double v : Sample<double>(100000)) {
        ASSERT_EQ(Shortest(v), Standard(v)) << std::hexfloat << v;
        ASSERT_EQ(Written(Format::Fixed, v), Standard(v, true)) << std::hexfloat << v;
    }
    for (const float f : Sample<float>(100000)) ASSERT_EQ(Shortest(f), Standard(f)) << std::hexfloat << f;
}

TEST(FallbackAgainstStandard, ReadsEveryTextAlike) {
    std::mt19937_64 engine(7);
    auto digits = [&](std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k) s += static_cast<char>('0' + engine() % 10);
        return s;
    };
    for (int k = 0; k < 20000; ++k) {
        // As the reader hands them over: up to 800 digits and an exponent.
        const std::string text = digits(1 + engine() % 40) + (k % 50 == 0 ? digits(760) : "") + "e" +
                                 std::to_string(static_cast<int>(engine() % 800) - 400);
        double mine = kUntouched, theirs = kUntouched;
        const auto a = FallbackFromChars(text.data(), text.data() + text.size(), mine);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
        ASSERT_EQ(a.ec, b.ec) << text;
        ASSERT_EQ(a.ptr, b.ptr) << text;
        ASSERT_EQ(BitCast<std::uint64_t>(mine), BitCast<std::uint64_t>(theirs)) << text;
    }
}
#else
TEST(FallbackAgainstStandard, WritesEveryValueAlike) {
    GTEST_SKIP() << "no standard floating-point to_chars here, or a C library whose conversions the "
                    "fallbacks are not meant for";
}
#endif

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
    EXPECT_TRUE(CompareText(c.right, c.left) == 0 <=> c.expected);
}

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
