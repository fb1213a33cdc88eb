#pragma once

#include "form_window.h"

#include <string>
#include <vector>

namespace jiajian::win32 {

// The results window, cj: each time it becomes the active window it writes
// the report of the run below what it wrote before, in the window's default
// font and colour without a background over the sky, and shows the rating.
// The lines are kept, so they survive a repaint; a screen reader reads each
// report as the window rules speak it (no row of hyphens, no empty lines,
// the rating after) as the text of Report, a read-only box over the lines
// that draws nothing itself, the window's first child. To a screen reader the window is a dialog.
class cj final : public FormWindow {
public:
    explicit cj(Program& program);
    void Show() { ShowActive(); }

    // Every line written so far, in order.
    const std::vector<std::wstring>& WrittenLines() const { return m_lines; }

    HWND Command1 = nullptr;  // 继续做题
    HWND Command2 = nullptr;  // 退出
    HWND Label1 = nullptr;    // rating
    HWND Report = nullptr;    // the reports, for screen readers

private:
    void Clicked(HWND button) override;
    void Activated() override;
    void PaintSurface(HDC dc) override;
    void Command1Click();
    int LineHeight() const;

    std::vector<std::wstring> m_lines;
    std::wstring m_spoken;  // every report as it is read out, a line each
};

}  // namespace jiajian::win32
