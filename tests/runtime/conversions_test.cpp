#include "conversions.h"
#include "value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace jiajian {
namespace {

struct ReadCase {
    const char* name;
    const char* text;
    double expected;
};

// A case prints as its row's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class TextToNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(TextToNumberTest, ReadsTheLeadingNumber) {
    EXPECT_EQ(TextToNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TextToNumberTest,
    testing::Values(ReadCase{"Empty", "", 0}, ReadCase{"Plain", "7", 7}, ReadCase{"LeadingBlanks", "  7", 7},
                    ReadCase{"BlanksInside", "1 2 3", 123}, ReadCase{"TabsAreBlanks", "\t1\t2", 12},
                    ReadCase{"BlanksAfterSign", "- 5", -5}, ReadCase{"PlusSign", "+8", 8},
                    ReadCase{"LettersAfter", "7abc", 7}, ReadCase{"LettersOnly", "abc", 0},
                    ReadCase{"LettersBefore", "x7", 0}, ReadCase{"DecimalPoint", "7.0", 7},
                    ReadCase{"Fraction", "7.5", 7.5}, ReadCase{"LeadingPoint", ".5", 0.5},
                    ReadCase{"SecondPointStops", "1.2.3", 1.2}, ReadCase{"TrailingPoint", "7.", 7},
                    ReadCase{"Exponent", "1e3", 1000}, ReadCase{"NegativeExponent", "25E-1", 2.5},
                    ReadCase{"ExponentWithoutDigits", "3e", 3}, ReadCase{"SignAlone", "-", 0},
                    ReadCase{"DoubleSignStops", "--5", 0}, ReadCase{"LeadingZeros", "007", 7},
                    ReadCase{"ZerosAfterPoint", "0.0625", 0.0625}, ReadCase{"NotRoundedLikeText", "0.1", 0.1},
                    ReadCase{"FullWidthDigits", "１２", 12}, ReadCase{"FullWidthSignAndPoint", "－３．５", -3.5},
                    ReadCase{"FullWidthPlus", "＋９", 9}, ReadCase{"IdeographicSpace", "\u3000 1\u30002", 12},
                    ReadCase{"MixedWidths", "1２", 12}, ReadCase{"ChineseAfter", "7个", 7},
                    ReadCase{"ChineseBefore", "七", 0}, ReadCase{"CutUtf8", "\xEF\xBC", 0},
                    ReadCase{"Underflow", "1e-400", 0}, ReadCase{"HugeExponentOfZero", "0e999999999999", 0},
                    // The no-break space is a blank wherever it stands.
                    ReadCase{"NoBreakSpaceBefore", "\u00A07", 7}, ReadCase{"NoBreakSpaceInside", "1\u00A02", 12},
                    ReadCase{"NoBreakSpaceAfterSign", "-\u00A05", -5},
                    ReadCase{"NoBreakSpaceInExponent", "2e\u00A01", 20},
                    // A pasted answer: a byte-order mark, a direction mark and
                    // blanks before it.
                    ReadCase{"InvisiblesAndBlanksBefore", "\uFEFF \u200E\u00A0\u3000\u2066１２\u2069", 12},
                    // The first byte of a no-break space or of a format
                    // character with nothing after it.
                    ReadCase{"CutNoBreakSpace", "\xC2", 0}, ReadCase{"CutByteOrderMark", "\xEF\xBB", 0},
                    ReadCase{"CutZeroWidthSpace", "\xE2\x80", 0}, ReadCase{"CutArabicLetterMark", "\xD8", 0},
                    // Visible characters whose UTF-8 lies beside that of the
                    // characters passed over still stand before the number:
                    // ¡ U+00A1, ‐ U+2010, ‰ U+2030, ⁰ U+2070, ؛ U+061B.
                    ReadCase{"InvertedExclamationBefore", "\u00A17", 0}, ReadCase{"HyphenBefore", "\u20107", 0},
                    ReadCase{"PerMilleBefore", "\u20307", 0}, ReadCase{"SuperscriptZeroBefore", "\u20707", 0},
                    ReadCase{"ArabicSemicolonBefore", "\u061B7", 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The invisible format characters a paste can carry: passed over before the
// number, and a stop like any other character once the number has begun (its
// sign included), so that what is read is never more than what is seen.
struct InvisibleCase {
    const char* name;
    const char* character;  // UTF-8
};

void PrintTo(const InvisibleCase& c, std::ostream* out) { *out << c.name; }

class InvisibleCharacterTest : public testing::TestWithParam<InvisibleCase> {};

TEST_P(InvisibleCharacterTest, IsPassedOverBeforeTheNumberAndStopsItAfterward) {
    const std::string c = GetParam().character;
    EXPECT_EQ(TextToNumber(c + "12"), 12) << "before the digits";
    EXPECT_EQ(TextToNumber(c + " " + c + "-3.5"), -3.5) << "before the sign, between blanks";
    EXPECT_EQ(TextToNumber(c), 0) << "alone";
    EXPECT_EQ(TextToNumber("1" + c + "2"), 1) << "between the digits";
    EXPECT_EQ(TextToNumber("-" + c + "5"), 0) << "after the sign";
    EXPECT_EQ(TextToNumber("1e" + c + "2"), 1) << "after the exponent's e";
    EXPECT_EQ(TextToNumber("12" + c), 12) << "after the number";
}

INSTANTIATE_TEST_SUITE_P(
    Paste, InvisibleCharacterTest,
    testing::Values(InvisibleCase{"ZeroWidthSpace", "\u200B"}, InvisibleCase{"ZeroWidthNonJoiner", "\u200C"},
                    InvisibleCase{"ZeroWidthJoiner", "\u200D"}, InvisibleCase{"WordJoiner", "\u2060"},
                    InvisibleCase{"ByteOrderMark", "\uFEFF"}, InvisibleCase{"LeftToRightMark", "\u200E"},
                    InvisibleCase{"RightToLeftMark", "\u200F"}, InvisibleCase{"ArabicLetterMark", "\u061C"},
                    InvisibleCase{"LeftToRightEmbedding", "\u202A"},
                    InvisibleCase{"RightToLeftEmbedding", "\u202B"},
                    InvisibleCase{"PopDirectionalFormatting", "\u202C"},
                    InvisibleCase{"LeftToRightOverride", "\u202D"}, InvisibleCase{"RightToLeftOverride", "\u202E"},
                    InvisibleCase{"LeftToRightIsolate", "\u2066"}, InvisibleCase{"RightToLeftIsolate", "\u2067"},
                    InvisibleCase{"FirstStrongIsolate", "\u2068"},
                    InvisibleCase{"PopDirectionalIsolate", "\u2069"}),
    [](const testing::TestParamInfo<InvisibleCase>& info) { return std::string(info.param.name); });

TEST(TextToNumber, BeyondDoubleRangeIsInfinite) {
    EXPECT_EQ(TextToNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("9e99999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
}

TEST(TextToNumber, ReadsAMegabyteInOnePass) {
    // A pasted megabyte of digits is a number far beyond a double.
    EXPECT_EQ(TextToNumber(std::string(1 << 20, '7')), std::numeric_limits<double>::infinity());
    // A megabyte of zeros after the point, then a digit: far below the smallest double.
    EXPECT_EQ(TextToNumber("0." + std::string(1 << 20, '0') + "1"), 0.0);
    // A megabyte of blanks before the answer.
    EXPECT_EQ(TextToNumber(std::string(1 << 20, ' ') + "12"), 12.0);
    // A megabyte of letters after it.
    EXPECT_EQ(TextToNumber("12" + std::string(1 << 20, 'x')), 12.0);
}

TEST(TextToNumber, ALongExponentBalancesALongRunOfDigits) {
    // 2 followed by 100 000 zeros, times 10^-100000, is 2: the written
    // exponent must not be cut short of what the digits shift.
    EXPECT_EQ(TextToNumber("2" + std::string(100000, '0') + "e-100000"), 2.0);
    EXPECT_EQ(TextToNumber("0." + std::string(100000, '0') + "3e100001"), 3.0);
    EXPECT_EQ(TextToNumber("1e" + std::string(100000, '9')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("1e-" + std::string(100000, '9')), 0.0);
}

TEST(TextToNumber, LongDigitStringsRoundCorrectly) {
    // 800 significant digits are kept; this number lies just above the halfway
    // point between 1 and the next double, and only its final digit says so.
    const std::string halfwayThenOne = "1.00000000000000011102230246251565404236316680908203125" +
                                       std::string(900, '0') + "1";
    EXPECT_EQ(TextToNumber(halfwayThenOne), std::nextafter(1.0, 2.0));
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125" +
                                std::string(900, '0');
    EXPECT_EQ(TextToNumber(halfway), 1.0);
}

struct WriteCase {
    const char* name;
    Value value;
    const char* signedText;
    const char* plainText;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class NumberToTextTest : public testing::TestWithParam<WriteCase> {};

TEST_P(NumberToTextTest, WritesSignPositionAndPlainForms) {
    EXPECT_EQ(NumberToSignedText(GetParam().value), GetParam().signedText);
    EXPECT_EQ(ValueToText(GetParam().value), GetParam().plainText);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberToTextTest,
    testing::Values(WriteCase{"Five", Value::Int16(5), " 5", "5"},
                    WriteCase{"MinusFive", Value::Int16(-5), "-5", "-5"},
                    WriteCase{"Twelve", Value::Int16(12), " 12", "12"},
                    WriteCase{"Zero", Value::Int16(0), " 0", "0"},
                    WriteCase{"Widened", Value::Int32(40000), " 40000", "40000"},
                    WriteCase{"WholeSingle", Value::Single(13.0f), " 13", "13"},
                    WriteCase{"WholeDouble", Value::Double(2147483648.0), " 2147483648", "2147483648"},
                    WriteCase{"SingleFraction", Value::Single(0.1f), " 0.1", "0.1"},
                    WriteCase{"Empty", Value(), " 0", ""}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jiajian
