#pragma once

// The Windows face of the program's windows, on the Win32 API alone.
//
// A Program owns the run: the practice state, the random source and the
// windows that are open. Each window is a FormWindow built from its form in
// windows/forms: a window class named as the window (about, SF, cj), the
// common frame (the client area at 99, 90, caption, close box and window
// menu, a resizable border), the background colour or picture, and the
// controls made in the table's order and reached by name. The keyboard is
// the program's own (Program::PreTranslate): Tab and Shift+Tab follow the
// table, Space and Enter press only the focused button, Enter and Escape
// press nothing elsewhere; no dialog manager is involved, so no control
// answers the dialog ids IDOK and IDCANCEL; it also shows and hides the
// keyboard cues as the dialog manager would. The same filter keeps mouse
// presses off a window's controls for one double-click interval after it
// appears or becomes active, so the second click of a double click cannot
// press a button of the next window, which opens at the same place.

#include "forms.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace jiajian::win32 {

class Program;

// Never 1 (IDOK) or 2 (IDCANCEL): no control answers the dialog ids.
inline constexpr int kFirstControlId = 100;

class FormWindow {
public:
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;
    virtual ~FormWindow();

    HWND hwnd() const { return m_hwnd; }
    const forms::Form& form() const { return m_form; }

    // The control of that name. A name missing from the window, or a
    // control of another kind, is a fault of the program that stops it.
    HWND Control(std::string_view name, forms::Kind kind) const;
    // The table row a child window was made from, or nullptr.
    const forms::Control* RowOf(HWND control) const;
    // The controls that take the focus, in tab order.
    const std::vector<HWND>& TabOrder() const { return m_tabOrder; }
    // The window's dots per inch.
    int Dpi() const { return m_dpi; }
    // The window's own font, for what names none: 宋体 9 pt at its dpi.
    HFONT DefaultFont() const { return m_defaultFont; }

    std::string TextOf(HWND control) const;
    // Sets a label's caption, fits an auto-size label to it and repaints
    // the window beneath the label's old and new rectangles: a transparent
    // label does not erase its old text by itself.
    void SetLabelText(HWND label, std::string_view text);

    // Presses a button, as a click, Space or Enter on it does.
    void Press(HWND button);
    // Moves the focus to the next (or previous) control in tab order.
    void MoveFocus(bool forward);
    // Whether a mouse press on a control, made at this tick count (the
    // message's time), is taken: not within the guard interval after the
    // window appeared or became active, unless it is the press that made
    // the window active.
    bool TakesMousePress(DWORD pressedAt) const;
    // Whether a close request (the close box, Alt+F4), at this tick count,
    // is taken: not within the guard interval after the window appeared or
    // was made active other than by a click, so that the second click of a
    // double click on the close box of the window above does not close this
    // one too.
    bool TakesCloseRequest(DWORD now) const;
    // How long after appearing or becoming active a window takes no mouse
    // press on its controls: a little more than the double-click interval.
    static DWORD GuardInterval();

    // Closes the window, as its close box does.
    void Close();

protected:
    FormWindow(Program& program, const forms::Form& form);
    // Makes the window and its controls; owner: the window that owns it
    // (nullptr for a window of its own on the taskbar). Shows nothing yet.
    void Create(HWND owner);
    // Shows the window at its place and makes it the active window.
    void ShowActive();

    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Clicked(HWND button) = 0;
    // The window has become the active window.
    virtual void Activated() {}
    // Draws over the background, under the controls.
    virtual void PaintSurface(HDC) {}

    Program& m_program;

private:
    struct Built {
        const forms::Control* row;
        HWND hwnd;
        HFONT font;
    };

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void Layout();
    void FitLabel(const Built& label);
    HFONT MakeFont(forms::Font font) const;
    void DropFonts();
    const Built* Find(HWND control) const;
    RECT PlacedFrame() const;

    const forms::Form& m_form;
    HWND m_hwnd = nullptr;
    int m_dpi = forms::kDesignDpi;
    HFONT m_defaultFont = nullptr;
    HBRUSH m_background = nullptr;
    HWND m_tooltip = nullptr;
    HWND m_lastFocus = nullptr;
    DWORD m_appearedAt = 0;
    DWORD m_activatedAt = 0;
    bool m_activated = false;
    std::vector<Built> m_controls;
    std::vector<HWND> m_tabOrder;
};

// Makes the window active and puts it on top of the others.
void Raise(HWND hwnd);
// Shows or hides the focus rectangles and access-key underlines of the
// window that hwnd is or belongs to.
void ShowKeyboardCues(HWND hwnd, bool shown);

// Every window's client area on a screen of that dpi.
RECT ClientAreaAt(int dpi);
// The frame moved just enough to fit the work area it is on, as far as it
// can; unchanged when it fits.
RECT FitToWorkArea(RECT frame);

}  // namespace jiajian::win32
