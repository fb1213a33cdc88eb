/*
 * Checks BuildReport, which turns the number of problems and the number answered right into eight
 * lines of text, a score and a rating. One test compares every line; a table then walks through
 * scores and the borders between ratings. The last two tests take a total beyond 16 bits and an
 * empty one.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace jiajian {
namespace {

TEST(BuildReport, FiveOfFiveWritesTheEightLines) {
    const ScoreReport report = BuildReport(Value::Int16(5), 5);
    const std::array<std::string, 8> expected = {
        "         您的成绩为:",
        "     ----------------",
        "  总计:  5",
        "  正确:  5",
        "  错误:  0",
        "  得分:  100",
        "",
        "",
    };
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(report.total, Value::Int16(5));
    EXPECT_EQ(report.right, Value::Int16(5));
    EXPECT_EQ(report.wrong, Value::Int16(0));
    EXPECT_EQ(report.score, 100);
    EXPECT_EQ(report.rating, "祝贺您得了满分!");
}

struct ScoreCase {
    const char* name;
    int right;
    int total;
    int score;
    const char* rating;
};

// A case prints as its row's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class ScoreTest : public testing::TestWithParam<ScoreCase> {};

// The score is right * 100 / total with the fraction cut off: 6 of 7 is 600 / 7 = 85.7, so 85.
// Cutting keeps 999 of 1000 at 99, short of the full-marks rating.
TEST_P(ScoreTest, ScoresTheExactWholePercentageAndRatesIt) {
    const ScoreCase& c = GetParam();
    const ScoreReport report = BuildReport(Value::Whole(c.total), c.right);
    EXPECT_EQ(report.score, c.score);
    EXPECT_EQ(report.rating, c.rating);
    EXPECT_EQ(report.wrong, Value::Whole(c.total - c.right));
    EXPECT_EQ(report.lines[5], "  得分:  " + std::to_string(c.score));
}

// The ratings by score: 100 here, then 86 to 99, 60 to 85, and below 60. The blanks inside the
// texts are compared too.
constexpr const char* kFull = "祝贺您得了满分!";
constexpr const char* kGreat = "     您真棒!   ";
constexpr const char* kBetter = "  请更进一步!";
constexpr const char* kKeepTrying = "  请继续努力!";

// For 29 of 100, the double 0.29 times 100 comes out just under 29 and would be cut to 28.
INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreTest,
    testing::Values(ScoreCase{"FiveOfFive", 5, 5, 100, kFull}, ScoreCase{"ThreeOfFive", 3, 5, 60, kBetter},
                    ScoreCase{"SeventeenOfTwenty", 17, 20, 85, kBetter},
                    ScoreCase{"SixOfSeven", 6, 7, 85, kBetter}, ScoreCase{"OneOfThree", 1, 3, 33, kKeepTrying},
                    ScoreCase{"TwoOfThree", 2, 3, 66, kBetter}, ScoreCase{"NoneRight", 0, 4, 0, kKeepTrying},
                    // A double quotient before the multiplication loses a point on these.
                    ScoreCase{"TwentyNineOfFifty", 29, 50, 58, kKeepTrying},
                    ScoreCase{"TwentyNineOfHundred", 29, 100, 29, kKeepTrying},
                    ScoreCase{"FiftySevenOfHundred", 57, 100, 57, kKeepTrying},
                    ScoreCase{"FiftyEightOfHundred", 58, 100, 58, kKeepTrying},
                    ScoreCase{"FiftyNine", 59, 100, 59, kKeepTrying}, ScoreCase{"Sixty", 60, 100, 60, kBetter},
                    ScoreCase{"EightyFive", 85, 100, 85, kBetter}, ScoreCase{"EightySix", 86, 100, 86, kGreat},
                    ScoreCase{"NinetyNine", 99, 100, 99, kGreat},
                    ScoreCase{"JustBelowFull", 999, 1000, 99, kGreat},
                    ScoreCase{"Hundred", 100, 100, 100, kFull}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(BuildReport, WidenedTotalIsWrittenWithItsSignBlank) {
    // 40000 does not fit in 16 bits, so the total comes as Int32; the score is 3000000 / 40000 =
    // 75.
    const ScoreReport report = BuildReport(Value::Int32(40000), 30000);
    EXPECT_EQ(report.lines[2], "  总计:  40000");
    EXPECT_EQ(report.lines[3], "  正确:  30000");
    EXPECT_EQ(report.lines[4], "  错误:  10000");
    EXPECT_EQ(report.score, 75);
}

TEST(BuildReport, NoProblemCountGivesZeroInsteadOfFailing) {
    // Value() is the empty count of a state before its first problem. It must be written as 0 and
    // must not be divided by; the score is then 0, with the lowest rating.
    const ScoreReport report = BuildReport(Value(), 0);
    EXPECT_EQ(report.score, 0);
    EXPECT_EQ(report.lines[2], "  总计:  0");
    EXPECT_EQ(report.rating, "  请继续努力!");
}

}  // namespace
}  // namespace jiajian
