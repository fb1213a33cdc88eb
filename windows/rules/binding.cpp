/*
 * Ties the drill's six texts to the practice window's controls and turns them, and the report,
 * into speech. A table indexed by ViewText gives each control's name, and TextView uses it to load
 * its starting texts from the form. The spoken functions all go through Trimmed and Spoken, so
 * blanks and empty texts are treated alike everywhere. The last two functions choose a list of
 * fonts for a face.
 */
#include "binding.h"

#include "font_substitutes.h"

#include <algorithm>

namespace jiajian::rules {
namespace {

// Indexed by the numeric value of ViewText, so the order here must follow that enumeration.
constexpr std::array<std::string_view, kViewTexts.size()> kControls{"Label1", "Label7", "Label8",
                                                                    "Text1",  "Text2",  "Text3"};

// The blanks a text may carry around it: ASCII white space, the no-break
// space and the ideographic space an input method types.
constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kIdeographicSpace = "\u3000";

// Repeats until a pass removes nothing, because the kinds of blank may be mixed: a space, an
// ideographic space, a space and "6" needs two passes to reach "6" and a third to stop. The result
// points into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    for (bool changed = true; changed && !text.empty();) {
        changed = false;
        for (const std::string_view blank : {kNoBreakSpace, kIdeographicSpace}) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                changed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                changed = true;
            }
        }
        constexpr std::string_view kAscii = " \t\n\r\f\v";
        if (!text.empty() && kAscii.find(text.front()) != std::string_view::npos) {
            text.remove_prefix(1);
            changed = true;
        }
        if (!text.empty() && kAscii.find(text.back()) != std::string_view::npos) {
            text.remove_suffix(1);
            changed = true;
        }
    }
    return text;
}

bool OnlyHyphens(std::string_view text) {
    // all_of is true for an empty range, so emptiness is tested apart.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '-'; });
}

}  // namespace

std::string_view ControlOf(ViewText which) { return kControls[static_cast<std::size_t>(which)]; }

std::optional<ViewText> TextShownBy(std::string_view control) {
    for (const ViewText which : kViewTexts) {
        if (ControlOf(which) == control) return which;
    }
    return std::nullopt;
}

bool TypedByPupil(ViewText which) {
    return which == ViewText::FirstNumber || which == ViewText::SecondNumber || which == ViewText::Answer;
}

void TextView::Reset() {
    for (const ViewText which : kViewTexts) {
        // A control that the form lacks gives an empty text.
        const forms::Control* control = forms::Practice().find(ControlOf(which));
        m_texts[Index(which)] = control ? std::string(control->text) : std::string();
    }
    m_focusRequests = 0;
    m_focusTaken = 0;
}

// Compares the running count with the count at the last call, so three requests in between give
// one true and then false. The total in focusRequests() is left alone.
bool TextView::TakeFocusRequest() {
    const bool asked = m_focusRequests != m_focusTaken;
    m_focusTaken = m_focusRequests;
    return asked;
}

std::string Spoken(std::span<const std::string_view> texts) {
    std::string spoken;
    for (const std::string_view text : texts) {
        const std::string_view trimmed = Trimmed(text);
        if (trimmed.empty()) continue;
        // The blank goes in only once something has been written, so skipped texts leave no
        // leading or double blank: "6", "" and "+" give "6 +".
        if (!spoken.empty()) spoken += ' ';
        spoken += trimmed;
    }
    return spoken;
}

std::string SpokenProblem(const PracticeView& view) {
    const std::string number = view.Text(ViewText::ProblemNumber);
    // The problem number decides whether a problem is set; without it the sign and "=" would be
    // read out alone.
    if (Trimmed(number).empty()) return {};
    const std::string first = view.Text(ViewText::FirstNumber);
    const std::string sign = view.Text(ViewText::Sign);
    const std::string second = view.Text(ViewText::SecondNumber);
    const forms::Control* equals = forms::Practice().find("Label2");
    // Holds views into the strings above, which must therefore stay alive until Spoken has built
    // its result.
    const std::array<std::string_view, 5> shown{number, first, sign, second,
                                                equals ? equals->text : std::string_view()};
    return Spoken(shown);
}

std::string AnswerDescription(const PracticeView& view) {
    const std::string feedback = view.Text(ViewText::Feedback);
    // Empty while no problem is set; Spoken then leaves it out and the feedback stands alone.
    const std::string problem = SpokenProblem(view);
    const std::array<std::string_view, 2> texts{feedback, problem};
    return Spoken(texts);
}

std::vector<std::string> SpokenReportLines(const ScoreReport& report) {
    std::vector<std::string> lines;
    for (const std::string& line : report.lines) {
        const std::string_view trimmed = Trimmed(line);
        // Tested after trimming, so an indented row of hyphens is dropped too, while a line such
        // as "- 5" stays.
        if (!trimmed.empty() && !OnlyHyphens(trimmed)) lines.emplace_back(trimmed);
    }
    if (const std::string_view rating = Trimmed(report.rating); !rating.empty()) lines.emplace_back(rating);
    return lines;
}

std::string SpokenReport(const ScoreReport& report) {
    const std::vector<std::string> lines = SpokenReportLines(report);
    // The views point into lines, so that vector has to be kept in a variable here.
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return Spoken(views);
}

std::span<const std::string_view> LinuxSubstitutes(forms::Face face) {
    switch (face) {
    case forms::Face::Li: return fonts::k_linux_li;
    case forms::Face::Hei: return fonts::k_linux_hei;
    case forms::Face::Song:
    case forms::Face::WindowDefault: return fonts::k_linux_song;
    }
    // Reached only by a value outside the enumeration; it gets the same list as Song and the
    // window's default.
    return fonts::k_linux_song;
}

// Chooses as LinuxSubstitutes does, so a new face needs a case in both.
std::span<const std::string_view> WindowsCandidates(forms::Face face) {
    switch (face) {
    case forms::Face::Li: return fonts::k_windows_li;
    case forms::Face::Hei: return fonts::k_windows_hei;
    case forms::Face::Song:
    case forms::Face::WindowDefault: return fonts::k_windows_song;
    }
    return fonts::k_windows_song;
}

}  // namespace jiajian::rules
