/*
 * Exercises the arithmetic, comparison and rounding of Value, checking the kind of a result as
 * well as its number. The sums and the WholePart calls run from tables: a row goes through one
 * shared test body, and its name field becomes the last part of the test's name. Kind needs a
 * check of its own because numbers of different kinds compare equal when their values do, so
 * equality alone would miss a wrong widening.
 */
#include "conversions.h"
#include "value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace jiajian {
namespace {

// A default-constructed Value adds like an Int16 zero, so the sum with 1 keeps the kind Int16
// instead of widening.
TEST(Value, EmptyCountsAsZero) {
    const Value empty;
    EXPECT_TRUE(empty.isEmpty());
    const Value sum = empty + Value::Int16(1);
    EXPECT_EQ(sum.kind(), Value::Kind::Int16);
    EXPECT_EQ(sum, Value::Int16(1));
    EXPECT_TRUE(empty == Value::Int16(0));
    EXPECT_FALSE(empty > Value::Int16(0));
    EXPECT_TRUE(Value::Int16(1) > empty);
}

// The value field is the expected sum as a double, which holds Int16, Int32 and Single numbers
// exactly.
struct WideningCase {
    const char* name;
    Value left;
    Value right;
    Value::Kind kind;
    double value;
};

// A case prints as its row's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const WideningCase& c, std::ostream* out) { *out << c.name; }

class WideningTest : public testing::TestWithParam<WideningCase> {};

// Exact comparison is sound here, since sums in the table such as 2.5 and 100000.5 have finite
// binary forms.
TEST_P(WideningTest, SumHasKindAndValue) {
    const WideningCase& c = GetParam();
    const Value sum = c.left + c.right;
    EXPECT_EQ(sum.kind(), c.kind);
    EXPECT_EQ(sum.toDouble(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, WideningTest,
    testing::Values(
        WideningCase{"SmallStaysInt16", Value::Int16(3), Value::Int16(4), Value::Kind::Int16, 7},
        WideningCase{"Int16MaxPlusOneWidensTo32", Value::Int16(32767), Value::Int16(1), Value::Kind::Int32,
                     32768},
        WideningCase{"Int16MinMinusOneWidensTo32", Value::Int16(-32768), Value::Int16(-1),
                     Value::Kind::Int32, -32769},
        WideningCase{"Int32MaxPlusOneWidensToDouble", Value::Int32(2147483647), Value::Int16(1),
                     Value::Kind::Double, 2147483648.0},
        WideningCase{"Int16WithSingleIsSingle", Value::Int16(2), Value::Single(0.5f), Value::Kind::Single,
                     2.5},
        WideningCase{"Int32WithSingleIsDouble", Value::Int32(100000), Value::Single(0.5f),
                     Value::Kind::Double, 100000.5},
        WideningCase{"SingleWithDoubleIsDouble", Value::Single(1.0f), Value::Double(0.25),
                     Value::Kind::Double, 1.25}),
    [](const testing::TestParamInfo<WideningCase>& info) { return std::string(info.param.name); });

// True is -1, so true + 1 gives 0 and true sorts below false.
TEST(Value, TruthValuesCountAsMinusOneAndZero) {
    EXPECT_EQ(Value::Bool(true) + Value::Int16(1), Value::Int16(0));
    EXPECT_EQ(Value::Bool(false) + Value::Int16(1), Value::Int16(1));
    EXPECT_LT(Value::Bool(true), Value::Bool(false));
}

TEST(Value, TextsJoin) {
    const Value joined = Value::Text("第") + Value::Text(" 1") + Value::Text("题");
    EXPECT_EQ(joined.kind(), Value::Kind::Text);
    EXPECT_EQ(joined.text(), "第 1题");
    // Beside a text the empty value joins as no characters, not as the "0" its numeric reading
    // would suggest.
    EXPECT_EQ((Value() + Value::Text("x")).text(), "x");
}

TEST(Value, NumbersCompareByValueWhateverTheirKind) {
    EXPECT_EQ(Value::Single(7.0f), Value::Double(7.0));
    EXPECT_EQ(Value::Int16(7), Value::Double(7.0));
    EXPECT_EQ(Value::Int32(40000), Value::Single(40000.0f));
    EXPECT_NE(Value::Double(7.5), Value::Int16(7));
    EXPECT_LT(Value::Int16(7), Value::Double(7.5));
    // 0.1 as a single is not 0.1 as a double: compared by value, they differ.
    EXPECT_NE(Value::Single(0.1f), Value::Double(0.1));
}

TEST(Value, TextsCompareExactly) {
    EXPECT_EQ(Value::Text("+"), Value::Text("+"));
    EXPECT_NE(Value::Text("+"), Value::Text("+ "));
    // The second text is the full-width minus, a different character from the ASCII one;
    // comparison does not fold widths as TextToNumber does.
    EXPECT_NE(Value::Text("-"), Value::Text("－"));
}

TEST(Value, DivisionGivesDouble) {
    const Value q = Value::Int16(1) / Value::Int16(3);
    EXPECT_EQ(q.kind(), Value::Kind::Double);
    EXPECT_DOUBLE_EQ(q.toDouble(), 1.0 / 3.0);
}

TEST(Value, SingleMultiplicationStaysSingle) {
    // Rnd * 21 is worked in single precision: the product of the largest value
    // below 1 and 21 must stay below 21.
    const Value product = Value::Single(1.0f - 0x1p-24f) * Value::Single(21.0f);
    EXPECT_EQ(product.kind(), Value::Kind::Single);
    // Singles between 16 and 32 lie 2^-19 (about 0.0000019) apart. The exact product is about
    // 0.00000125 below 21, nearer to the single just under 21 than to 21 itself, so it rounds down
    // and its whole part is 20.
    EXPECT_LT(product.toDouble(), 21.0);
    EXPECT_EQ(WholePart(product), Value::Int16(20));
}

struct WholePartCase {
    const char* name;
    Value in;
    double expected;
    Value::Kind kind;
};

void PrintTo(const WholePartCase& c, std::ostream* out) { *out << c.name; }

class WholePartTest : public testing::TestWithParam<WholePartCase> {};

// Truncation would turn -0.5 into 0; rounding down gives -1. The result keeps the operand's kind,
// with the empty value counted as Int16.
TEST_P(WholePartTest, RoundsTowardMinusInfinity) {
    const WholePartCase& c = GetParam();
    const Value out = WholePart(c.in);
    EXPECT_EQ(out.toDouble(), c.expected);
    EXPECT_EQ(out.kind(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Int, WholePartTest,
    testing::Values(WholePartCase{"MinusHalf", Value::Double(-0.5), -1, Value::Kind::Double},
                    WholePartCase{"PositiveFraction", Value::Single(20.999f), 20, Value::Kind::Single},
                    WholePartCase{"NegativeWhole", Value::Double(-3.0), -3, Value::Kind::Double},
                    WholePartCase{"WholeStays", Value::Int16(-7), -7, Value::Kind::Int16},
                    WholePartCase{"EmptyIsZero", Value(), 0, Value::Kind::Int16}),
    [](const testing::TestParamInfo<WholePartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jiajian
