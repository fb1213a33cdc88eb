/*
 * Checks how CheckAnswer judges the answer text against the current problem and what it leaves
 * behind. The fixture has NewProblem set a known problem from scripted draws, then puts an answer
 * in the view and runs the check. Results are read from the view's texts, its count of focus
 * requests, and the state's counters: cz for problems set, c1 for problems answered right. One
 * table covers how answer texts are read, another covers repeated checks of one problem, and
 * single tests cover edited texts, a check before any problem and several problems in a row.
 */
#include "memory_view.h"
#include "practice.h"
#include "scripted_draws.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace jiajian {
namespace {

// One problem on screen: a, b and the sign, as NewProblem leaves them.
struct ProblemFixture {
    PracticeState state;
    MemoryView view;

    // Pass a >= b and a + b <= 20. NewProblem exchanges a smaller first number, and above twenty
    // it draws both again, which would use up the sign's draw in this script of three.
    ProblemFixture(int a, int b, const char* sign) {
        // The sign is drawn last: below 0.5 gives plus, from 0.5 on minus. The std::string makes
        // == compare the text; two const char* would compare addresses.
        ScriptedRandom random({DrawOf(a), DrawOf(b), std::string(sign) == "+" ? 0.1f : 0.9f});
        NewProblem(state, view, random);
    }
    // Sets the text anew for every check, because a wrong answer empties the field.
    void Answer(const std::string& text) {
        view.SetText(ViewText::Answer, text);
        CheckAnswer(state, view);
    }
};

struct AnswerCase {
    const char* name;
    int a;
    int b;
    const char* sign;
    const char* answer;
    bool right;
};

// A case prints as its row's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class CheckAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(CheckAnswerTest, JudgesByTheLeadingNumber) {
    const AnswerCase& c = GetParam();
    ProblemFixture p(c.a, c.b, c.sign);
    // Taken after the fixture has run NewProblem, which asks for the focus itself, so the
    // difference is what CheckAnswer adds.
    const std::size_t focusBefore = p.view.focusRequests();
    p.Answer(c.answer);

    if (c.right) {
        EXPECT_EQ(p.view.Text(ViewText::Feedback), "您真棒!请继续出题");
        EXPECT_EQ(p.view.Text(ViewText::Answer), c.answer) << "a right answer stays";
        EXPECT_EQ(p.view.focusRequests(), focusBefore) << "a right answer leaves the focus";
        EXPECT_EQ(p.state.c1, 1);
    } else {
        EXPECT_EQ(p.view.Text(ViewText::Feedback), "没关系,请再试试!");
        EXPECT_EQ(p.view.Text(ViewText::Answer), "") << "a wrong answer is emptied";
        EXPECT_EQ(p.view.focusRequests(), focusBefore + 1) << "and the focus goes back to it";
        EXPECT_EQ(p.state.c1, 0);
    }
    // Checking leaves the number of problems alone; the 1 comes from the fixture's NewProblem.
    EXPECT_EQ(p.state.cz, Value::Int16(1));
}

// Reading stops at the first character that cannot continue a number: "7abc" is 7, while "" and
// "abc" are 0, right for 5 - 5 and wrong for 4 + 3. Single-precision values near 7 lie about
// 0.0000005 apart, so 7.0000001 would round to 7 there; it must be refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckAnswerTest,
    testing::Values(
        AnswerCase{"PlusRight", 4, 3, "+", "7", true}, AnswerCase{"PlusWrong", 4, 3, "+", "8", false},
        AnswerCase{"MinusRight", 4, 3, "-", "1", true},
        AnswerCase{"MinusGivenTheSum", 4, 3, "-", "7", false},
        AnswerCase{"PlusGivenTheDifference", 4, 3, "+", "1", false},
        AnswerCase{"EmptyIsZeroRightForFiveMinusFive", 5, 5, "-", "", true},
        AnswerCase{"EmptyIsZeroRightForZeroPlusZero", 0, 0, "+", "", true},
        AnswerCase{"EmptyWrongOtherwise", 4, 3, "+", "", false},
        AnswerCase{"LettersReadAsZero", 5, 5, "-", "abc", true},
        AnswerCase{"LettersWrongForSeven", 4, 3, "+", "abc", false},
        AnswerCase{"LeadingBlanks", 4, 3, "+", " 7", true},
        AnswerCase{"LettersAfterTheNumber", 4, 3, "+", "7abc", true},
        AnswerCase{"WholeWithPoint", 4, 3, "+", "7.0", true},
        AnswerCase{"Fraction", 4, 3, "+", "7.5", false},
        // Held in single precision these would read as the result itself.
        AnswerCase{"JustAboveTheSum", 4, 3, "+", "7.0000001", false},
        AnswerCase{"JustAboveTheDifference", 4, 3, "-", "1.00000001", false},
        AnswerCase{"FullWidthDigits", 7, 5, "+", "１２", true},
        AnswerCase{"IdeographicSpaceBefore", 7, 5, "+", "\u3000１２", true},
        AnswerCase{"BeyondDoubleRange", 4, 3, "+", "1e400", false},
        AnswerCase{"NegativeInfinity", 4, 3, "-", "-1e400", false},
        AnswerCase{"Exponent", 10, 10, "+", "2e1", true},
        AnswerCase{"NegativeOfTheDifference", 4, 3, "-", "-1", false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The edited texts add up to 20 and the drawn numbers to 7. Refusing "20" and then praising "7"
// shows that the numbers come from the state, not from the view.
TEST(CheckAnswer, UsesTheDrawnNumbersNotTheEditedTexts) {
    ProblemFixture p(4, 3, "+");
    p.view.SetText(ViewText::FirstNumber, "10");
    p.view.SetText(ViewText::SecondNumber, "10");
    p.Answer("20");
    EXPECT_EQ(p.view.Text(ViewText::Feedback), "没关系,请再试试!");
    p.Answer("7");
    EXPECT_EQ(p.view.Text(ViewText::Feedback), "您真棒!请继续出题");
}

TEST(CheckAnswer, ReadsTheSignFromTheView) {
    ProblemFixture p(4, 3, "+");
    // The problem was drawn as a sum, but with the sign changed in the view 4 - 3 = 1 is the right
    // answer.
    p.view.SetText(ViewText::Sign, "-");
    p.Answer("1");
    EXPECT_EQ(p.state.c1, 1);
    // Any other sign text matches neither operation.
    ProblemFixture q(4, 3, "+");
    // This is the full-width plus, a different character from "+", so even the true sum 7 earns
    // nothing.
    q.view.SetText(ViewText::Sign, "＋");
    q.Answer("7");
    EXPECT_EQ(q.state.c1, 0);
}

// Several checks of one problem: the last one decides what is on screen,
// and a right answer is counted once however often it is given.
struct SequenceCase {
    const char* name;
    // Needs at least one entry: the test calls back() on it, which is undefined for an empty
    // vector.
    std::vector<std::string> answers;  // to 4 + 3
    bool endsPraised;
    int c1;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class CheckAnswerSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(CheckAnswerSequenceTest, LastCheckShowsAndOneRightCounts) {
    const SequenceCase& c = GetParam();
    ProblemFixture p(4, 3, "+");
    for (const std::string& answer : c.answers) p.Answer(answer);

    if (c.endsPraised) {
        EXPECT_EQ(p.view.Text(ViewText::Feedback), "您真棒!请继续出题");
        EXPECT_EQ(p.view.Text(ViewText::Answer), c.answers.back());
    } else {
        EXPECT_EQ(p.view.Text(ViewText::Feedback), "没关系,请再试试!");
        EXPECT_EQ(p.view.Text(ViewText::Answer), "");
    }
    EXPECT_EQ(p.state.c1, c.c1);
    EXPECT_EQ(p.state.cz, Value::Int16(1));
}

// In "7", "8" the first answer brings c1 to 1; the second changes the feedback and empties the
// field, but takes nothing back from c1.
INSTANTIATE_TEST_SUITE_P(
    OneProblem, CheckAnswerSequenceTest,
    testing::Values(SequenceCase{"RepeatedRightPraisesButCountsOnce", {"7", "7", "7", "7", "7"}, true, 1},
                    SequenceCase{"WrongThenRightCountsOnce", {"8", "6", "7"}, true, 1},
                    SequenceCase{"RightThenWrongKeepsTheCount", {"7", "8"}, false, 1},
                    SequenceCase{"RightWrongRightPraisesAgain", {"7", "8", "7"}, true, 1},
                    SequenceCase{"WrongTwiceCountsNothing", {"8", "6"}, false, 0}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// With no problem set, "0" would match 0 + 0 and be praised. The unchanged texts, counters and
// focus show that CheckAnswer does nothing until NewProblem has run.
TEST(CheckAnswerCounting, ACheckBeforeAnyProblemChangesNothing) {
    PracticeState state;
    MemoryView view;
    view.SetText(ViewText::Answer, "0");  // right for the empty 0 + 0
    CheckAnswer(state, view);
    EXPECT_EQ(state.c1, 0);
    EXPECT_TRUE(state.c.isEmpty());
    EXPECT_EQ(view.Text(ViewText::Feedback), "");
    EXPECT_EQ(view.Text(ViewText::Answer), "0");
    EXPECT_EQ(view.focusRequests(), 0u);
}

TEST(CheckAnswerCounting, EveryNewProblemCanBeCountedAndSkippedOnesCountInTheTotal) {
    std::vector<float> sequence;
    // Three draws for each of four problems: 4, 3 and plus. As 4 + 3 stays within twenty, no pair
    // is drawn again and the script lasts exactly.
    for (int k = 0; k < 4; ++k) sequence.insert(sequence.end(), {DrawOf(4), DrawOf(3), 0.1f});
    ScriptedRandom random(sequence);
    PracticeState state;
    MemoryView view;
    NewProblem(state, view, random);  // skipped
    NewProblem(state, view, random);
    view.SetText(ViewText::Answer, "7");
    CheckAnswer(state, view);
    NewProblem(state, view, random);  // the same numbers again: a new problem
    view.SetText(ViewText::Answer, "7");
    CheckAnswer(state, view);
    NewProblem(state, view, random);  // skipped
    // Four problems were set and two answered. The second "7" counts although the numbers are the
    // same, so the limit of one count per problem starts afresh with each NewProblem.
    EXPECT_EQ(state.cz, Value::Int16(4));
    EXPECT_EQ(state.c1, 2);
}

}  // namespace
}  // namespace jiajian
