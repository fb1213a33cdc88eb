// The drill and the forms for the browser face, as a WebAssembly module with
// a small C interface. The page keeps no rules of its own: it draws the
// forms' rows (jj_forms, with the installed faces that stand in for each
// face), tells the module what the pupil typed (jj_set_text), calls 出题 and
// 确定 (jj_new_problem, jj_check_answer), and writes back the texts the drill
// left in the run's view (jj_view), with what the answer box is described by
// ("description"). The results window's lines come from BuildReport
// (jj_report), with which of them a screen reader reads ("readOut") and the
// report as it is spoken ("spoken").
//
// The double-click guard: one per window, named by its form ("about", "SF",
// "cj"), timed in milliseconds on the page's clock (performance.now()), with
// the page's interval and a quarter more. The page tells it
//   jj_guard_appeared(window, now)           the window was shown
//   jj_guard_activated(window, now, byPress) it came to the front: byPress 1
//                                            for a press on the window itself
//                                            (caption, close box, client
//                                            area), 0 for anything else (the
//                                            window above closed, its
//                                            taskbar button)
// and asks it, 1 for "acts", 0 for "ignored", -1 for a window or source it
// does not know:
//   jj_guard_press(window, now)              a pointer press on a control
//   jj_guard_close(window, now, source)      a request to close the window;
//                                            source "pointer" (the close box),
//                                            "keyboard", "outside" or
//                                            "unknown"
//   jj_guard_key(repeat)                     Enter or Space on a button; a
//                                            key's auto-repeat presses nothing
// A new run (jj_new_run) starts every guard afresh.
//
// Every text is UTF-8. A returned text stays valid until the next call into
// the module. The module holds one run at a time.

#include "binding.h"
#include "conversions.h"
#include "forms.h"
#include "guard.h"
#include "json.h"
#include "practice.h"
#include "random.h"
#include "report.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // The installed faces that stand in for each face, where the page's own
    // copy of it is missing: Windows' first, then Debian's.
    j.key("substitutes").open('{');
    for (const forms::Face face : {forms::Face::Li, forms::Face::Song, forms::Face::Hei}) {
        j.key(FaceId(face)).open('{');
        j.key("windows").open('[');
        for (const std::string_view name : rules::WindowsCandidates(face)) j.text(name);
        j.close(']');
        j.key("linux").open('[');
        for (const std::string_view name : rules::LinuxSubstitutes(face)) j.text(name);
        j.close(']');
        j.close('}');
    }
    j.close('}');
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

// The windows the page opens, by their forms' names, each with its guard.
constexpr std::array<std::string_view, 3> kWindows{"about", "SF", "cj"};

struct Run {
    PracticeState state;
    rules::TextView view;
    ClockRandom random;
    std::array<rules::DoubleClickGuard, kWindows.size()> guards{
        rules::DoubleClickGuard(rules::kPageDoubleClickInterval),
        rules::DoubleClickGuard(rules::kPageDoubleClickInterval),
        rules::DoubleClickGuard(rules::kPageDoubleClickInterval)};
};

Run& TheRun() {
    static Run run;
    return run;
}

// The guard of a window named by its form, if the page opens such a window.
rules::DoubleClickGuard* GuardOf(const char* window) {
    if (!window) return nullptr;
    for (std::size_t k = 0; k < kWindows.size(); ++k) {
        if (kWindows[k] == window) return &TheRun().guards[k];
    }
    return nullptr;
}

// A time stamp of the page's clock, in whole milliseconds.
rules::Millis At(double now) { return std::isfinite(now) ? static_cast<rules::Millis>(std::floor(now)) : 0; }

int Answer(rules::Verdict verdict) { return verdict == rules::Verdict::Act ? 1 : 0; }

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
    run.view.Reset();
    run.guards.fill(rules::DoubleClickGuard(rules::kPageDoubleClickInterval));
}

JJ_EXPORT void jj_set_text(const char* control, const char* text) {
    if (!control || !text) return;
    const std::optional<ViewText> which = rules::TextShownBy(control);
    if (which && rules::TypedByPupil(*which)) TheRun().view.SetText(*which, text);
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
    rules::TextView& view = TheRun().view;
    Json j;
    j.open('{');
    for (const ViewText which : rules::kViewTexts) {
        j.key(rules::ControlOf(which)).text(view.Text(which));
    }
    j.key("focusAnswer").boolean(view.TakeFocusRequest());
    j.key("description").text(rules::AnswerDescription(view));
    j.close('}');
    return Returned(j.take());
}

JJ_EXPORT int jj_any_problem_set(void) { return AnyProblemSet(TheRun().state) ? 1 : 0; }

JJ_EXPORT const char* jj_report(void) {
    const Run& run = TheRun();
    const ScoreReport report = BuildReport(run.state.cz, run.state.c1);
    // Which written lines are read out: those of the spoken lines, in order.
    const std::vector<std::string> spoken = rules::SpokenReportLines(report);
    std::size_t next = 0;
    Json j;
    j.open('{');
    j.key("total").text(NumberToSignedText(report.total));
    j.key("right").text(NumberToSignedText(report.right));
    j.key("wrong").text(NumberToSignedText(report.wrong));
    j.key("score").text(NumberToSignedText(Value::Whole(report.score)));
    j.key("lines").open('[');
    for (const std::string& line : report.lines) j.text(line);
    j.close(']');
    j.key("readOut").open('[');
    for (const std::string& line : report.lines) {
        const std::array<std::string_view, 1> one{line};
        const bool read = next < spoken.size() && !rules::Spoken(one).empty() && rules::Spoken(one) == spoken[next];
        if (read) ++next;
        j.boolean(read);
    }
    j.close(']');
    j.key("rating").text(report.rating);
    j.key("spoken").text(rules::SpokenReport(report));
    j.close('}');
    return Returned(j.take());
}

JJ_EXPORT void jj_guard_appeared(const char* window, double now) {
    if (rules::DoubleClickGuard* guard = GuardOf(window)) guard->Appeared(At(now));
}

JJ_EXPORT void jj_guard_activated(const char* window, double now, int byPress) {
    if (rules::DoubleClickGuard* guard = GuardOf(window)) {
        guard->Activated(At(now), byPress ? rules::Activation::PressOnWindow : rules::Activation::Other);
    }
}

JJ_EXPORT int jj_guard_press(const char* window, double now) {
    const rules::DoubleClickGuard* guard = GuardOf(window);
    return guard ? Answer(guard->PointerPress(At(now))) : -1;
}

JJ_EXPORT int jj_guard_close(const char* window, double now, const char* source) {
    const rules::DoubleClickGuard* guard = GuardOf(window);
    if (!guard || !source) return -1;
    constexpr std::array<std::pair<std::string_view, rules::CloseSource>, 4> kSources{{
        {"pointer", rules::CloseSource::Pointer},
        {"keyboard", rules::CloseSource::Keyboard},
        {"outside", rules::CloseSource::Outside},
        {"unknown", rules::CloseSource::Unknown},
    }};
    for (const auto& [name, value] : kSources) {
        if (name == source) return Answer(guard->CloseRequest(At(now), value));
    }
    return -1;
}

JJ_EXPORT int jj_guard_key(int repeat) { return Answer(rules::DoubleClickGuard::KeyPress(repeat != 0)); }
