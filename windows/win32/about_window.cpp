#include "about_window.h"

#include "accessibility.h"
#include "program.h"

#include <oleacc.h>

namespace jiajian::win32 {

using forms::Kind;

about::about(Program& program) : FormWindow(program, forms::About()) {
    // A window owned by a hidden one has no taskbar button of its own.
    Create(form().taskbarButton ? nullptr : program.Owner());
    Command1 = Control("Command1", Kind::Button);
    Label1 = Control("Label1", Kind::Label);
    Label2 = Control("Label2", Kind::Label);
    Label3 = Control("Label3", Kind::Label);
    Label4 = Control("Label4", Kind::Label);
    Label5 = Control("Label5", Kind::Label);
    Label6 = Control("Label6", Kind::Label);
    // A dialog to a screen reader, which then reads the heading and the
    // credit lines as the window's text.
    Annotate(hwnd(), {.role = ROLE_SYSTEM_DIALOG});
}

void about::Clicked(HWND button) {
    if (button == Command1) Command1Click();
}

void about::Command1Click() {
    // SF opens before this window closes, so a window is open throughout.
    m_program.OpenPractice();
    Close();
}

}  // namespace jiajian::win32
