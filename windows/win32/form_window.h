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
// keyboard cues as the dialog manager would. The same filter asks each
// window's double-click guard (windows/rules/guard.h) whether a mouse press
// on its controls acts, so the second click of a double click cannot press a
// button of the next window, which opens at the same place; the window asks
// it whether a close request acts.

#include "forms.h"
#include "guard.h"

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
    // Whether a mouse press on one of the window's controls, made at that
    // moment (the message's time widened by MessageMillis), acts.
    rules::Verdict PointerPress(rules::Millis pressedAt);

    // Closes the window, as its close box does.
    void Close();

protected:
    FormWindow(Program& program, const forms::Form& form);
    // Makes the window and its controls; owner: the window that owns it
    // (nullptr for a window of its own on the taskbar). Shows nothing yet.
    void Create(HWND owner);
    // Shows the window at its place and makes it the active window.
    void ShowActive();

    // The window's messages: each of the On… handlers below, else the
    // system's default.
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
    // The guard, with the system's double-click interval of this moment (a
    // setting the pupil may change while the program runs).
    rules::DoubleClickGuard& Guard();

    LRESULT OnEraseBackground(HDC dc);
    LRESULT OnPaint();
    LRESULT OnPrintClient(HDC dc, LPARAM what);
    LRESULT OnLabelColour(HDC dc, HWND label);
    LRESULT OnBoxColour(HDC dc, HWND box);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    void OnShowWindow(bool shown);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam);
    bool OnSetCursor(HWND over, WORD hitTest);
    bool OnSysCommand(WPARAM command, LPARAM lParam);
    LRESULT OnClose();
    LRESULT OnEndSession(bool ending);
    LRESULT OnDpiChanged(int dpi, const RECT& suggested);

    const forms::Form& m_form;
    HWND m_hwnd = nullptr;
    int m_dpi = forms::kDesignDpi;
    HFONT m_defaultFont = nullptr;
    HBRUSH m_background = nullptr;
    HWND m_tooltip = nullptr;
    HWND m_lastFocus = nullptr;
    rules::DoubleClickGuard m_guard{0};
    // A mouse press on the window is about to make it active (Wine hands
    // such an activation over as WA_ACTIVE).
    bool m_pressActivating = false;
    std::vector<Built> m_controls;
    std::vector<HWND> m_tabOrder;
};

// The program's clock for the guards: milliseconds since the system started,
// on 64 bits, so it never wraps.
rules::Millis Now();
// A message's time (GetMessageTime, MSG::time: the 32-bit tick count, which
// wraps every 49.7 days) on that clock: the moment nearest to now whose low
// 32 bits are the message's.
rules::Millis MessageMillis(DWORD messageTime, rules::Millis now);
inline rules::Millis MessageMillis(DWORD messageTime) { return MessageMillis(messageTime, Now()); }

// Where a close request by WM_SYSCOMMAND came from: its lParam holds the
// pointer's position when the close box was clicked, 0 or -1 when a key
// chose it; keyDown: the key that chooses it (F4 with Alt, Enter or Space in
// the window menu) is down as the request is handled. Under Wine the window
// manager's close (its close box and its own keys alike) arrives with 0 and
// no key down: Unknown.
rules::CloseSource CloseSourceOf(LPARAM lParam, bool keyDown);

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
