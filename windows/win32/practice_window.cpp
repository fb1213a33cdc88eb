#include "practice_window.h"

#include "accessibility.h"
#include "binding.h"
#include "program.h"
#include "text.h"

namespace jiajian::win32 {

using forms::Kind;

SF::SF(Program& program) : FormWindow(program, forms::Practice()) {
    Create(nullptr);
    Text1 = Control("Text1", Kind::TextBox);
    Command1 = Control("Command1", Kind::Button);
    Text2 = Control("Text2", Kind::TextBox);
    Text3 = Control("Text3", Kind::TextBox);
    Label1 = Control("Label1", Kind::Label);
    Label2 = Control("Label2", Kind::Label);
    Command2 = Control("Command2", Kind::Button);
    Command3 = Control("Command3", Kind::Button);
    Label3 = Control("Label3", Kind::Label);
    Label4 = Control("Label4", Kind::Label);
    Label5 = Control("Label5", Kind::Label);
    Label6 = Control("Label6", Kind::Label);
    Label7 = Control("Label7", Kind::Label);
    Label8 = Control("Label8", Kind::Label);
    // The focus lands in the answer box after 出题: the verdict and the
    // problem are heard there.
    Annotate(Text3, {.description = [this] { return Widen(rules::AnswerDescription(*this)); }});
    MarkLiveRegion(Label7);
}

HWND SF::ControlOf(ViewText which) const {
    const std::string_view name = rules::ControlOf(which);
    return Control(name, form().find(name)->kind);
}

std::string SF::Text(ViewText which) const { return TextOf(ControlOf(which)); }

void SF::SetText(ViewText which, std::string_view text) {
    HWND control = ControlOf(which);
    if (RowOf(control)->kind == Kind::Label) {
        SetLabelText(control, text);
        // The verdict is spoken at once, each time one is given.
        if (which == ViewText::Feedback && !text.empty()) AnnounceNameChange(control);
    } else {
        SetWindowTextW(control, Widen(text).c_str());
    }
}

void SF::FocusAnswer() { SetFocus(Text3); }

void SF::Clicked(HWND button) {
    if (button == Command1) Command1Click();
    if (button == Command2) Command2Click();
    if (button == Command3) Command3Click();
}

void SF::Command1Click() { NewProblem(m_program.state, *this, m_program.random()); }

void SF::Command2Click() { CheckAnswer(m_program.state, *this); }

void SF::Command3Click() {
    if (!AnyProblemSet(m_program.state)) {
        m_program.End();
        return;
    }
    // Opening the results window when it is open already makes it active
    // again, which writes a further report.
    m_program.OpenResults();
}

}  // namespace jiajian::win32
