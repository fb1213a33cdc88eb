// The drill and the forms for the browser face, as a WebAssembly module with
// a small C interface. The page keeps no rules of its own: it draws the
// forms' rows (jj_forms), tells the module what the pupil typed
// (jj_set_text), calls 出题 and 确定 (jj_new_problem, jj_check_answer), and
// writes back the texts the drill left in the module's PracticeView
// (jj_view). The results window's lines come from BuildReport (jj_report).
//
// Every text is UTF-8. A returned text stays valid until the next call into
// the module. The module holds one run at a time.

#include "conversions.h"
#include "forms.h"
#include "json.h"
#include "practice.h"
#include "random.h"
#include "report.h"

#include <iterator>
#include <string>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#define JJ_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define JJ_EXPORT extern "C"
#endif

namespace jiajian::web {
namespace {

std::string_view FaceId(forms::Face face) {
    switch (face) {
    case forms::Face::WindowDefault: return "default";
    case forms::Face::Li: return "li";
    case forms::Face::Song: return "song";
    case forms::Face::Hei: return "hei";
    }
    return "default";
}

std::string_view KindId(forms::Kind kind) {
    switch (kind) {
    case forms::Kind::Label: return "label";
    case forms::Kind::TextBox: return "textbox";
    case forms::Kind::Button: return "button";
    }
    return "label";
}

std::string_view PointerId(forms::Pointer pointer) {
    switch (pointer) {
    case forms::Pointer::None: return "none";
    case forms::Pointer::Brush: return "brush";
    case forms::Pointer::Pen: return "pen";
    case forms::Pointer::Rulers: return "rulers";
    case forms::Pointer::Exit: return "exit";
    }
    return "none";
}

void Colour(Json& j, forms::Rgb c) {
    j.open('[').number(c.red).number(c.green).number(c.blue).close(']');
}

void Rects(Json& j, forms::TwipRect r) {
    j.key("twips").open('{');
    j.key("left").number(r.left).key("top").number(r.top);
    j.key("width").number(r.width).key("height").number(r.height);
    j.close('}');
    const forms::PixelRect p = forms::ToPixels(r);
    j.key("px").open('{');
    j.key("x").number(p.x).key("y").number(p.y);
    j.key("width").number(p.width).key("height").number(p.height);
    j.close('}');
}

// A control's font; one that names no face is written as what the window's
// own font stands for, with the face id "default".
void ControlFont(Json& j, const forms::Font& font) {
    const forms::Font& drawn = font.face == forms::Face::WindowDefault ? forms::kWindowDefaultFont : font;
    j.key("font").open('{');
    j.key("face").text(FaceId(font.face));
    j.key("faceName").text(forms::FaceName(drawn.face));
    j.key("points").number(drawn.points);
    j.key("px").number(forms::PointsToPixels(drawn.points));
    j.key("underline").boolean(font.underline == forms::Underline::Yes);
    j.close('}');
}

void Form(Json& j, const forms::Form& form) {
    j.open('{');
    j.key("name").text(form.name);
    j.key("caption").text(form.caption);
    j.key("background");
    Colour(j, form.background);
    j.key("icon").text(form.icon == forms::Icon::Practice ? "practice" : "none");
    j.key("picture").text(form.picture == forms::Picture::Sky ? "sky" : "none");
    j.key("taskbarButton").boolean(form.taskbarButton);
    j.key("movable").boolean(form.movable);
    j.key("controls").open('[');
    for (const forms::Control& c : form.controls) {
        j.open('{');
        j.key("kind").text(KindId(c.kind));
        j.key("name").text(c.name);
        j.key("text").text(c.text);
        Rects(j, c.rect);
        ControlFont(j, c.font);
        j.key("colour");
        if (c.colour) {
            Colour(j, *c.colour);
        } else {
            j.null();
        }
        j.key("tip").text(c.tip);
        j.key("pointer").text(PointerId(c.pointer));
        j.key("autoSize").boolean(c.autoSize);
        j.key("namedBy").text(c.namedBy);
        j.close('}');
    }
    j.close(']');
    j.close('}');
}

std::string FormsJson() {
    Json j;
    j.open('{');
    j.key("frame").open('{');
    Rects(j, forms::kFrame);
    j.close('}');
    j.key("textBoxCharacters").number(forms::kTextBoxCharacters);
    j.key("windowDefaultFont").open('{');
    j.key("face").text(FaceId(forms::kWindowDefaultFont.face));
    j.key("points").number(forms::kWindowDefaultFont.points);
    j.key("px").number(forms::PointsToPixels(forms::kWindowDefaultFont.points));
    j.close('}');
    j.key("windowTextColour");
    Colour(j, forms::kWindowTextColour);
    j.key("forms").open('{');
    j.key("about");
    Form(j, forms::About());
    j.key("SF");
    Form(j, forms::Practice());
    j.key("cj");
    Form(j, forms::Results());
    j.close('}');
    j.close('}');
    return j.take();
}

// The practice window's control that shows a text of the drill.
std::string_view ControlName(ViewText which) {
    switch (which) {
    case ViewText::Sign: return "Label1";
    case ViewText::Feedback: return "Label7";
    case ViewText::ProblemNumber: return "Label8";
    case ViewText::FirstNumber: return "Text1";
    case ViewText::SecondNumber: return "Text2";
    case ViewText::Answer: return "Text3";
    }
    return {};
}

constexpr ViewText kViewTexts[] = {ViewText::Sign,        ViewText::Feedback,     ViewText::ProblemNumber,
                                   ViewText::FirstNumber, ViewText::SecondNumber, ViewText::Answer};

// The practice window's texts as the page shows them.
class PageView final : public PracticeView {
public:
    PageView() { reset(); }

    // The texts the practice window opens with, from its form.
    void reset() {
        for (const ViewText which : kViewTexts) {
            const forms::Control* control = forms::Practice().find(ControlName(which));
            m_texts[Index(which)] = control ? std::string(control->text) : std::string();
        }
        m_focusAnswer = false;
    }

    std::string Text(ViewText which) const override { return m_texts[Index(which)]; }
    void SetText(ViewText which, std::string_view text) override { m_texts[Index(which)] = std::string(text); }
    void FocusAnswer() override { m_focusAnswer = true; }

    // Whether the drill asked for the focus in the answer box since the last
    // call; asking clears it.
    bool takeFocusRequest() {
        const bool asked = m_focusAnswer;
        m_focusAnswer = false;
        return asked;
    }

private:
    static std::size_t Index(ViewText which) { return static_cast<std::size_t>(which); }
    std::string m_texts[std::size(kViewTexts)];
    bool m_focusAnswer = false;
};

struct Run {
    PracticeState state;
    PageView view;
    ClockRandom random;
};

Run& TheRun() {
    static Run run;
    return run;
}

// The text handed back by the last call that returns one.
const char* Returned(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

}  // namespace
}  // namespace jiajian::web

using namespace jiajian;
using namespace jiajian::web;

JJ_EXPORT const char* jj_forms(void) { return Returned(FormsJson()); }

JJ_EXPORT void jj_new_run(void) {
    Run& run = TheRun();
    run.state = PracticeState{};
    run.view.reset();
}

JJ_EXPORT void jj_set_text(const char* control, const char* text) {
    if (!control || !text) return;
    const std::string_view name(control);
    for (const ViewText box : {ViewText::FirstNumber, ViewText::SecondNumber, ViewText::Answer}) {
        if (name == ControlName(box)) TheRun().view.SetText(box, text);
    }
}

JJ_EXPORT void jj_new_problem(void) {
    Run& run = TheRun();
    NewProblem(run.state, run.view, run.random);
}

JJ_EXPORT void jj_check_answer(void) {
    Run& run = TheRun();
    CheckAnswer(run.state, run.view);
}

JJ_EXPORT const char* jj_view(void) {
    PageView& view = TheRun().view;
    Json j;
    j.open('{');
    for (const ViewText which : kViewTexts) {
        j.key(ControlName(which)).text(view.Text(which));
    }
    j.key("focusAnswer").boolean(view.takeFocusRequest());
    j.close('}');
    return Returned(j.take());
}

JJ_EXPORT int jj_any_problem_set(void) { return AnyProblemSet(TheRun().state) ? 1 : 0; }

JJ_EXPORT const char* jj_report(void) {
    const Run& run = TheRun();
    const ScoreReport report = BuildReport(run.state.cz, run.state.c1);
    Json j;
    j.open('{');
    j.key("total").text(NumberToSignedText(report.total));
    j.key("right").text(NumberToSignedText(report.right));
    j.key("wrong").text(NumberToSignedText(report.wrong));
    j.key("score").text(NumberToSignedText(Value::Whole(report.score)));
    j.key("lines").open('[');
    for (const std::string& line : report.lines) j.text(line);
    j.close(']');
    j.key("rating").text(report.rating);
    j.close('}');
    return Returned(j.take());
}
