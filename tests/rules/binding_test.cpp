// What the practice window's controls show of the drill and what a screen
// reader is given to say, checked on a run of the drill itself.

#include "binding.h"
#include "practice.h"
#include "report.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace jiajian::rules {
namespace {

// The draw that Int(Rnd * 21) turns into n.
float DrawOf(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }
// NewProblem takes its draws in the order first number, second number, sign, so this one stands
// third in each script below and brings out "+".
constexpr float kPlusDraw = 0.1f;
// The sign draw that brings out "-", as in the second problem of the Spoken test.
constexpr float kMinusDraw = 0.9f;

// Checks the table in both directions, so that ControlOf and TextShownBy stay inverse to each
// other.
TEST(Binding, EachDrillTextHasItsControl) {
    const struct {
        ViewText text;
        std::string_view control;
    } kShownBy[] = {
        {ViewText::Sign, "Label1"},        {ViewText::Feedback, "Label7"},     {ViewText::ProblemNumber, "Label8"},
        {ViewText::FirstNumber, "Text1"},  {ViewText::SecondNumber, "Text2"}, {ViewText::Answer, "Text3"},
    };
    for (const auto& row : kShownBy) {
        SCOPED_TRACE(std::string(row.control));
        EXPECT_EQ(ControlOf(row.text), row.control);
        EXPECT_EQ(TextShownBy(row.control), row.text);
        // A name that both lookups agree on could still be missing from the form, so the form
        // itself is asked too.
        EXPECT_NE(forms::Practice().find(row.control), nullptr) << "the practice window has the control";
    }
    // A control that shows no drill text must give an empty optional, not some default ViewText.
    EXPECT_EQ(TextShownBy("Label2"), std::nullopt) << "= is the form's own";
    EXPECT_EQ(TextShownBy("Command1"), std::nullopt);
}

// The comparison runs both ways: a text box has to be typed into by the pupil, and a control of
// another kind must not be.
TEST(Binding, ThePupilTypesOnlyIntoTheBoxes) {
    for (const ViewText which : kViewTexts) {
        const forms::Control* control = forms::Practice().find(ControlOf(which));
        // ASSERT, not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(TypedByPupil(which), control->kind == forms::Kind::TextBox) << ControlOf(which);
    }
}

TEST(TextView, OpensAsThePracticeWindowDoes) {
    TextView view;
    EXPECT_EQ(view.Text(ViewText::Sign), "+");
    for (const ViewText which : {ViewText::Feedback, ViewText::ProblemNumber, ViewText::FirstNumber,
                                 ViewText::SecondNumber, ViewText::Answer}) {
        EXPECT_EQ(view.Text(which), "") << ControlOf(which);
    }
    // Focus is asked for by NewProblem, so a view that has not seen one has no request waiting.
    EXPECT_FALSE(view.TakeFocusRequest());
    EXPECT_EQ(SpokenProblem(view), "") << "nothing to speak before 出题";
    EXPECT_EQ(AnswerDescription(view), "");
}

TEST(TextView, HandsOnEachFocusRequestOnceAndResets) {
    TextView view;
    // DrawOf aims at the middle of a step so that rounding cannot tip it over: DrawOf(6) is 6.5 /
    // 21, about 0.3095, and times 21 gives 6.5, which Int cuts to 6.
    ScriptedRandom random({DrawOf(6), DrawOf(1), kPlusDraw});
    PracticeState state;
    NewProblem(state, view, random);
    EXPECT_EQ(view.focusRequests(), 1u);
    EXPECT_TRUE(view.TakeFocusRequest());
    EXPECT_FALSE(view.TakeFocusRequest()) << "asked once, taken once";
    // Reset has to bring back the opening state, with "+" as the sign rather than an empty text,
    // and the request count at zero.
    view.Reset();
    EXPECT_EQ(view.Text(ViewText::ProblemNumber), "");
    EXPECT_EQ(view.Text(ViewText::Sign), "+");
    EXPECT_EQ(view.focusRequests(), 0u);
}

TEST(Spoken, TheProblemAsTheWindowShowsIt) {
    TextView view;
    PracticeState state;
    // Six draws for two problems, 6 + 1 and 12 - 8; the second NewProblem goes on where the first
    // stopped in the script.
    ScriptedRandom random({DrawOf(6), DrawOf(1), kPlusDraw, DrawOf(12), DrawOf(8), kMinusDraw});
    NewProblem(state, view, random);
    EXPECT_EQ(SpokenProblem(view), "第 1题 6 + 1 =");
    EXPECT_EQ(AnswerDescription(view), "第 1题 6 + 1 =");

    // 5 is wrong for 6 + 1, so CheckAnswer sets the encouraging feedback, and the description puts
    // it before the problem.
    view.SetText(ViewText::Answer, "5");
    CheckAnswer(state, view);
    EXPECT_EQ(AnswerDescription(view), "没关系,请再试试! 第 1题 6 + 1 =");

    NewProblem(state, view, random);
    EXPECT_EQ(SpokenProblem(view), "第 2题 12 - 8 =");
    // What the pupil typed over a number is what the window shows.
    view.SetText(ViewText::FirstNumber, "\u3000");
    // The ideographic space counts as blank, so the first number is dropped together with its
    // separator and a single space stays between 题 and the minus sign.
    EXPECT_EQ(SpokenProblem(view), "第 2题 - 8 =");
}

TEST(Spoken, TrimsEachTextDropsTheEmptyOnesAndKeepsInnerBlanks) {
    // In turn: outer blanks around an inner double blank, an empty text, blanks alone, an
    // ideographic and a no-break space at the ends, and a single inner blank.
    const std::array<std::string_view, 5> texts{"  总计:  2", "", "   ", "\u3000答案\u00A0", "a b"};
    EXPECT_EQ(Spoken(texts), "总计:  2 答案 a b");
    EXPECT_EQ(Spoken({}), "");
}

TEST(Spoken, TheReportWithoutItsRowOfHyphens) {
    // Two problems with one right give one wrong and a score of 1 / 2, that is 50, which ends on
    // the encouragement; 9 of 10 below gives 90 and ends on the praise.
    const ScoreReport report = BuildReport(Value::Whole(2), 1);
    EXPECT_EQ(SpokenReportLines(report),
              (std::vector<std::string>{"您的成绩为:", "总计:  2", "正确:  1", "错误:  1", "得分:  50", "请继续努力!"}));
    EXPECT_EQ(SpokenReport(report), "您的成绩为: 总计:  2 正确:  1 错误:  1 得分:  50 请继续努力!");
    EXPECT_EQ(SpokenReport(BuildReport(Value::Whole(10), 9)),
              "您的成绩为: 总计:  10 正确:  9 错误:  1 得分:  90 您真棒!");
}

TEST(Fonts, EachFaceIsTriedFirstOnWindowsAndStandsInOnLinux) {
    for (const forms::Face face : {forms::Face::Li, forms::Face::Song, forms::Face::Hei}) {
        SCOPED_TRACE(std::string(forms::FaceName(face)));
        // front() and back() on an empty list are undefined, so the test stops here if there are
        // no candidates.
        ASSERT_FALSE(WindowsCandidates(face).empty());
        EXPECT_EQ(WindowsCandidates(face).front(), forms::FaceName(face));
        EXPECT_EQ(WindowsCandidates(face).back() == "宋体" || WindowsCandidates(face).back() == "微软雅黑", true)
            << "ends on a face every Windows has";
        EXPECT_FALSE(LinuxSubstitutes(face).empty());
    }
    EXPECT_EQ(LinuxSubstitutes(forms::Face::Li).front(), "LXGW WenKai");
    EXPECT_EQ(LinuxSubstitutes(forms::Face::Song).front(), "AR PL UMing CN");
    EXPECT_EQ(LinuxSubstitutes(forms::Face::Hei).front(), "WenQuanYi Zen Hei");
    // WindowDefault is not in the loop above; only its first substitute is held to that of Song.
    EXPECT_EQ(LinuxSubstitutes(forms::Face::WindowDefault).front(), LinuxSubstitutes(forms::Face::Song).front())
        << "the window's own font is 宋体";
}

}  // namespace
}  // namespace jiajian::rules
