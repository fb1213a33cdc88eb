#pragma once

// What the windows show of the drill and what a screen reader hears of it,
// the same for every face. The drill writes six texts through a
// PracticeView; here is which control of the practice window shows each of
// them, a view over plain texts for a face that keeps them itself (the page),
// the problem and the report as they are spoken, and the installed fonts that
// stand in for 隶书, 宋体 and 黑体.

#include "forms.h"
#include "practice.h"
#include "report.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jiajian::rules {

// Every text of the practice window that the drill reads or writes.
inline constexpr std::array kViewTexts{ViewText::Sign,        ViewText::Feedback,     ViewText::ProblemNumber,
                                       ViewText::FirstNumber, ViewText::SecondNumber, ViewText::Answer};

// The practice window's control that shows the text: Label1 the sign, Label7
// the feedback, Label8 the problem number, Text1 and Text2 the numbers, Text3
// the answer.
std::string_view ControlOf(ViewText which);
// The text that a control of the practice window shows, if it shows one.
std::optional<ViewText> TextShownBy(std::string_view control);
// Whether the pupil types the text (the three boxes) rather than the drill
// writing it alone.
bool TypedByPupil(ViewText which);

// The practice window's texts held as plain strings, starting as the window
// opens: each control's text from the form (sign "+", every other text
// empty). It remembers whether the drill asked for the focus in the answer
// box.
class TextView final : public PracticeView {
public:
    TextView() { Reset(); }

    // Back to the texts the window opens with; no focus request.
    void Reset();

    std::string Text(ViewText which) const override { return m_texts[Index(which)]; }
    void SetText(ViewText which, std::string_view text) override { m_texts[Index(which)] = std::string(text); }
    void FocusAnswer() override { ++m_focusRequests; }

    // How many times the drill asked for the focus in the answer box.
    std::size_t focusRequests() const { return m_focusRequests; }
    // Whether the drill asked for the focus since the last call.
    bool TakeFocusRequest();

private:
    static std::size_t Index(ViewText which) { return static_cast<std::size_t>(which); }

    std::array<std::string, kViewTexts.size()> m_texts;
    std::size_t m_focusRequests = 0;
    std::size_t m_focusTaken = 0;
};

// Texts as a screen reader is given them: each without the blanks around it,
// the empty ones left out, joined by one blank. Blanks inside a text stay.
std::string Spoken(std::span<const std::string_view> texts);

// The problem as the window shows it, in the order it reads: "第 1题 6 + 1 ="
// (the problem number, the first number, the sign, the second number and
// "="); empty while no problem has been set.
std::string SpokenProblem(const PracticeView& view);
// What the answer box is described by: the feedback, then the problem.
std::string AnswerDescription(const PracticeView& view);

// The report's lines as they are read out: the written lines without the
// row of hyphens (it only underlines the heading) and without the empty ones,
// each without its surrounding blanks, then the rating.
std::vector<std::string> SpokenReportLines(const ScoreReport& report);
// The same lines spoken as one text.
std::string SpokenReport(const ScoreReport& report);

// The installed faces that stand in for a face the program names, in the
// order they are tried. On Linux, Debian's faces (no free clerical script
// exists: Kai is the closest to 隶书); on Windows, the face itself and then
// what Windows and Office bring.
std::span<const std::string_view> LinuxSubstitutes(forms::Face face);
std::span<const std::string_view> WindowsCandidates(forms::Face face);

}  // namespace jiajian::rules
