#include "results_window.h"

#include "accessibility.h"
#include "binding.h"
#include "practice_window.h"
#include "program.h"
#include "report.h"
#include "text.h"

#include <commctrl.h>
#include <oleacc.h>

namespace jiajian::win32 {

using forms::Kind;

namespace {

constexpr UINT_PTR kReportSubclass = 1;

// The report box holds the reports as they are read out, for screen
// readers; the window draws the written lines itself, so the box paints
// nothing and lets the mouse through to what lies beneath.
LRESULT CALLBACK ReportProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    switch (message) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_PRINTCLIENT:
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, &ReportProcedure, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

cj::cj(Program& program) : FormWindow(program, forms::Results()) {
    // A window of its own, not owned by SF: it has its own taskbar button
    // and stays open when SF closes.
    Create(nullptr);
    Command1 = Control("Command1", Kind::Button);
    Command2 = Control("Command2", Kind::Button);
    Label1 = Control("Label1", Kind::Label);
    // A read-only box over the written lines, in their font, so a screen
    // reader reads them line by line where they stand. First in z-order: no
    // label before it lends it a name.
    Report = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_LEFT | ES_MULTILINE | ES_READONLY, 0, 0, 0,
                             0, hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(Report, &ReportProcedure, kReportSubclass, 0);
    SendMessageW(Report, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), FALSE);
    SendMessageW(Report, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    SetWindowPos(Report, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Annotate(hwnd(), {.role = ROLE_SYSTEM_DIALOG});
}

void cj::Clicked(HWND button) {
    if (button == Command1) Command1Click();
    if (button == Command2) m_program.End();
}

void cj::Command1Click() {
    Close();
    // SF beneath, its state untouched, is active again (restored first when
    // minimized). With SF gone no window is left and the program ends.
    if (m_program.Practice()) m_program.OpenPractice();
}

int cj::LineHeight() const {
    HDC dc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    return metrics.tmHeight;
}

void cj::Activated() {
    const ScoreReport report = BuildReport(m_program.state.cz, m_program.state.c1);
    const int height = LineHeight();
    const int top = static_cast<int>(m_lines.size()) * height;
    for (const std::string& line : report.lines) m_lines.push_back(Widen(line));
    // Read out as the window rules speak a report: the row of hyphens
    // under the heading and the empty lines left out, the rating after.
    for (const std::string& line : rules::SpokenReportLines(report)) m_spoken += Widen(line) + L"\r\n";
    RECT written{};
    GetClientRect(hwnd(), &written);
    SendMessageW(Report, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), FALSE);
    SetWindowPos(Report, nullptr, 0, 0, written.right, static_cast<int>(m_lines.size()) * height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    SetWindowTextW(Report, m_spoken.c_str());
    AnnounceValueChange(Report);
    SetLabelText(Label1, report.rating);
    written.top = top;
    written.bottom = static_cast<int>(m_lines.size()) * height;
    RedrawWindow(hwnd(), &written, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void cj::PaintSurface(HDC dc) {
    // Each line at the text position, which moves down one line per line
    // written, in the window's default font and colour with no background.
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
    const forms::Rgb colour = forms::kWindowTextColour;
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    int y = 0;
    for (const std::wstring& line : m_lines) {
        TextOutW(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
        y += metrics.tmHeight;
    }
    SelectObject(dc, old);
}

}  // namespace jiajian::win32
