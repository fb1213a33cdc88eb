#include "memory_view.h"
#include "practice.h"
#include "scripted_draws.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace jiajian {
namespace {

TEST(PracticeStart, SignIsPlusTextsEmptyCountersZero) {
    const PracticeState state;
    const MemoryView view;
    EXPECT_EQ(view.Text(ViewText::Sign), "+");
    for (ViewText t : {ViewText::Feedback, ViewText::ProblemNumber, ViewText::FirstNumber,
                       ViewText::SecondNumber, ViewText::Answer}) {
        EXPECT_EQ(view.Text(t), "");
    }
    EXPECT_TRUE(state.cz.isEmpty());
    EXPECT_EQ(state.cz, Value::Int16(0));
    EXPECT_EQ(state.c1, 0);
}

struct DrawCase {
    const char* name;
    std::vector<float> sequence;  // every value the problem should use, sign draw last
    int a;
    int b;
    const char* sign;
    bool exchanged;
};

// A case prints as its row's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class NewProblemDrawTest : public testing::TestWithParam<DrawCase> {};

TEST_P(NewProblemDrawTest, DrawsThePairAndTheSign) {
    const DrawCase& c = GetParam();
    ScriptedRandom random(c.sequence);
    PracticeState state;
    MemoryView view;
    NewProblem(state, view, random);

    EXPECT_EQ(random.used(), c.sequence.size()) << "draws taken from the sequence";
    EXPECT_EQ(state.a, Value::Int16(static_cast<std::int16_t>(c.a)));
    EXPECT_EQ(state.b, Value::Int16(static_cast<std::int16_t>(c.b)));
    EXPECT_EQ(state.a.kind(), Value::Kind::Single);
    EXPECT_EQ(view.Text(ViewText::FirstNumber), std::to_string(c.a));
    EXPECT_EQ(view.Text(ViewText::SecondNumber), std::to_string(c.b));
    EXPECT_EQ(view.Text(ViewText::Sign), c.sign);
    EXPECT_EQ(state.i, Value::Single(c.sequence.back()));
    if (c.exchanged) {
        EXPECT_EQ(state.d, Value::Int16(static_cast<std::int16_t>(c.b))) << "d holds the old a";
    } else {
        EXPECT_TRUE(state.d.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, NewProblemDrawTest,
    testing::Values(
        DrawCase{"LargerFirstKeepsOrder", {DrawOf(9), DrawOf(4), 0.1f}, 9, 4, "+", false},
        DrawCase{"SmallerFirstIsExchanged", {DrawOf(3), DrawOf(4), 0.1f}, 4, 3, "+", true},
        DrawCase{"SumOfTwentyIsKept", {DrawOf(20), DrawOf(0), 0.9f}, 20, 0, "-", false},
        DrawCase{"ZeroAndZero", {DrawOf(0), DrawOf(0), 0.0f}, 0, 0, "+", false},
        // 15 + 8 is over twenty: both numbers are drawn again, not only the second.
        DrawCase{"OverTwentyRedrawsBoth", {DrawOf(15), DrawOf(8), DrawOf(3), DrawOf(4), 0.7f}, 4, 3, "-", true},
        DrawCase{"RedrawsUntilWithinTwenty",
                 {DrawOf(20), DrawOf(20), DrawOf(11), DrawOf(10), DrawOf(12), DrawOf(8), 0.2f}, 12, 8, "+",
                 false},
        DrawCase{"HighestDrawIsTwenty", {std::nextafter(1.0f, 0.0f), 0.0f, 0.3f}, 20, 0, "+", false},
        DrawCase{"SignJustBelowHalfIsPlus", {DrawOf(5), DrawOf(2), std::nextafter(0.5f, 0.0f)}, 5, 2, "+",
                 false},
        DrawCase{"SignAtHalfIsMinus", {DrawOf(5), DrawOf(2), 0.5f}, 5, 2, "-", false}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(NewProblem, ClearsFeedbackAndAnswerAndFocusesTheAnswer) {
    ScriptedRandom random({DrawOf(6), DrawOf(1), 0.1f});
    PracticeState state;
    MemoryView view;
    view.SetText(ViewText::Feedback, "没关系,请再试试!");
    view.SetText(ViewText::Answer, "99");
    NewProblem(state, view, random);
    EXPECT_EQ(view.Text(ViewText::Feedback), "");
    EXPECT_EQ(view.Text(ViewText::Answer), "");
    EXPECT_EQ(view.focusRequests(), 1u);
    EXPECT_EQ(random.reseeds(), 1u);
}

TEST(NewProblem, NumbersEveryProblemInTheLabel) {
    std::vector<float> sequence;
    for (int k = 0; k < 12; ++k) sequence.insert(sequence.end(), {DrawOf(2), DrawOf(1), 0.1f});
    ScriptedRandom random(sequence);
    PracticeState state;
    MemoryView view;
    const std::array<std::string, 12> labels = {"第 1题", "第 2题",  "第 3题",  "第 4题",
                                                 "第 5题", "第 6题",  "第 7题",  "第 8题",
                                                 "第 9题", "第 10题", "第 11题", "第 12题"};
    for (const std::string& label : labels) {
        NewProblem(state, view, random);
        EXPECT_EQ(view.Text(ViewText::ProblemNumber), label);
    }
    EXPECT_EQ(state.cz, Value::Int16(12));
    EXPECT_EQ(random.reseeds(), 12u) << "the sequence is reseeded at every problem";
}

TEST(NewProblem, CountWidensPastSixteenBits) {
    PracticeState state;
    state.cz = Value::Int16(32767);
    MemoryView view;
    ScriptedRandom random({DrawOf(2), DrawOf(1), 0.1f});
    NewProblem(state, view, random);
    EXPECT_EQ(state.cz, Value::Int32(32768));
    EXPECT_EQ(view.Text(ViewText::ProblemNumber), "第 32768题");
}

// The program's own source, over many problems: every pair with b <= a and
// a + b <= 20 occurs and no other; a pair with a > b is drawn twice as often as
// one with a == b; the two signs are equally likely.
//
// Bounds: with N problems, a cell of probability p has a count with standard
// deviation sqrt(N p (1 - p)). Each of the 121 cells and the sign count are
// allowed six standard deviations either way; a binomial count leaves that
// band with probability about 2e-9, so a correct program fails this test less
// than once in 3 million runs (123 bands, union bound).
TEST(NewProblemStatistics, PairsAndSignsFollowTheDraw) {
    constexpr int kProblems = 200000;
    ClockRandom random;
    PracticeState state;
    MemoryView view;
    std::array<std::array<int, 21>, 21> counts{};
    int plus = 0;
    for (int k = 0; k < kProblems; ++k) {
        NewProblem(state, view, random);
        const double a = state.a.toDouble(), b = state.b.toDouble();
        ASSERT_TRUE(a == std::floor(a) && b == std::floor(b));
        ASSERT_TRUE(b >= 0 && a >= b && a + b <= 20) << a << ", " << b;
        ++counts[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
        const std::string sign = view.Text(ViewText::Sign);
        ASSERT_TRUE(sign == "+" || sign == "-");
        plus += sign == "+";
    }

    auto withinSixSigma = [](int count, double n, double p) {
        const double mean = n * p, sd = std::sqrt(n * p * (1 - p));
        return std::abs(count - mean) <= 6 * sd;
    };
    double sumUnequal = 0, sumEqual = 0;
    for (int a = 0; a <= 20; ++a) {
        for (int b = 0; b <= a; ++b) {
            const int count = counts[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
            if (a + b > 20) continue;  // unreachable, checked above
            const double p = (a == b ? 1.0 : 2.0) / 231.0;
            EXPECT_TRUE(withinSixSigma(count, kProblems, p)) << a << "," << b << ": " << count;
            (a == b ? sumEqual : sumUnequal) += count;
        }
    }
    // 110 pairs with a > b, 11 with a == b.
    const double ratio = (sumUnequal / 110) / (sumEqual / 11);
    EXPECT_GT(ratio, 1.88);
    EXPECT_LT(ratio, 2.12);
    EXPECT_TRUE(withinSixSigma(plus, kProblems, 0.5)) << plus;
}

}  // namespace
}  // namespace jiajian
