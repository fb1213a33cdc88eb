#include "results_window.h"

#include "practice_window.h"
#include "program.h"
#include "report.h"
#include "text.h"

namespace jiajian::win32 {

using forms::Kind;

cj::cj(Program& program) : FormWindow(program, forms::Results()) {
    // A window of its own, not owned by SF: it has its own taskbar button
    // and stays open when SF closes.
    Create(nullptr);
    Command1 = Control("Command1", Kind::Button);
    Command2 = Control("Command2", Kind::Button);
    Label1 = Control("Label1", Kind::Label);
    Report = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd(),
                             nullptr, GetModuleHandleW(nullptr), nullptr);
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
    std::wstring all;
    for (const std::string& line : report.lines) m_lines.push_back(Widen(line));
    for (const std::wstring& line : m_lines) all += line + L"\r\n";
    SetWindowTextW(Report, all.c_str());
    SetLabelText(Label1, report.rating);
    RECT written{};
    GetClientRect(hwnd(), &written);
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
