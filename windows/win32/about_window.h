#pragma once

#include "form_window.h"

namespace jiajian::win32 {

// The about window, the program's first: owned by the program's hidden
// window, so it has no taskbar button and keeps the normal caption (a tool
// window's would be smaller), and it cannot be moved. 继续 opens SF and then
// closes this window; the program does not end in between.
class about final : public FormWindow {
public:
    explicit about(Program& program);
    void Show() { ShowActive(); }

    HWND Command1 = nullptr;  // 继续
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;  // heading

private:
    void Clicked(HWND button) override;
    void Command1Click();
};

}  // namespace jiajian::win32
