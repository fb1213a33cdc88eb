#pragma once

#include "form_window.h"
#include "practice.h"

#include <string>

namespace jiajian::win32 {

// The practice window, SF. It shows the drill's texts: the logic writes them
// through the PracticeView that SF implements over its own controls, as
// UTF-8. The practice state belongs to the program, so it outlives this
// window. 出题, 确定 and 退出 are its only handlers.
class SF final : public FormWindow, public PracticeView {
public:
    explicit SF(Program& program);
    void Show() { ShowActive(); }

    std::string Text(ViewText which) const override;
    void SetText(ViewText which, std::string_view text) override;
    void FocusAnswer() override;

    HWND Text1 = nullptr;     // first number
    HWND Command1 = nullptr;  // 出题
    HWND Text2 = nullptr;     // second number
    HWND Text3 = nullptr;     // answer
    HWND Label1 = nullptr;    // sign
    HWND Label2 = nullptr;    // "="
    HWND Command2 = nullptr;  // 确定
    HWND Command3 = nullptr;  // 退出
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;  // heading
    HWND Label7 = nullptr;  // feedback
    HWND Label8 = nullptr;  // problem number

private:
    void Clicked(HWND button) override;
    void Command1Click();
    void Command2Click();
    void Command3Click();
    // The control that shows the text, as the window rules bind them.
    HWND ControlOf(ViewText which) const;
};

}  // namespace jiajian::win32
