/*
 * Runs NewProblem and CheckAnswer a million times on one state and view, giving right and wrong
 * answers in turn. Each answer is worked out from the state's numbers and the view's sign. Reports
 * built along the way and at the end must agree with the counts.
 */
#include "memory_view.h"
#include "practice.h"
#include "random.h"
#include "report.h"

#include <gtest/gtest.h>

#include <string>

namespace jiajian {
namespace {

// A class that leaves the program open: a million problems on the program's
// own source, every other one answered right.
TEST(LongRun, AMillionProblemsKeepTheCountsConsistent) {
    constexpr int kProblems = 1000000;
    ClockRandom random;
    PracticeState state;
    MemoryView view;
    for (int k = 0; k < kProblems; ++k) {
        NewProblem(state, view, random);
        const double a = state.a.toDouble(), b = state.b.toDouble();
        const double result = view.Text(ViewText::Sign) == "+" ? a + b : a - b;
        const bool answerRight = k % 2 == 0;
        // One more than the result is wrong for either sign. The cast writes "7" rather than
        // "7.000000".
        view.SetText(ViewText::Answer, std::to_string(static_cast<int>(answerRight ? result : result + 1)));
        CheckAnswer(state, view);
        ASSERT_EQ(view.Text(ViewText::Feedback), answerRight ? "您真棒!请继续出题" : "没关系,请再试试!");
        if (k % 9973 == 0) {
            const ScoreReport report = BuildReport(state.cz, state.c1);
            ASSERT_LE(report.right, report.total);
            ASSERT_EQ(report.wrong, report.total - report.right);
            ASSERT_GE(report.score, 0);
            ASSERT_LE(report.score, 100);
        }
    }
    // A million is beyond 16 bits, so the count must have widened to Int32 on the way.
    EXPECT_EQ(state.cz, Value::Int32(kProblems));
    EXPECT_EQ(state.c1, kProblems / 2);
    const ScoreReport report = BuildReport(state.cz, state.c1);
    EXPECT_EQ(report.lines[2], "  总计:  1000000");
    EXPECT_EQ(report.lines[4], "  错误:  500000");
    EXPECT_EQ(report.score, 50);
}

}  // namespace
}  // namespace jiajian
