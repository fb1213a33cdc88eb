#pragma once

// The rules every window of the program keeps as it appears, on Qt: it is
// fitted to the screen each time it is shown, a window without a taskbar
// button does not stay minimised, and the window's double-click guard
// (rules::DoubleClickGuard) is fed from the window's events: its showing,
// its activations with their cause, the pointer presses on its controls,
// the window system's close requests and the keys that press a button.

class QWidget;

namespace jiajian {

// Gives the window its rules; once per window, before its controls are
// guarded.
void KeepWindowRules(QWidget* window, bool taskbarButton);

// Puts one of the window's controls under the window's guard: a pointer
// press that the guard ignores does nothing, not even move the focus, and
// its release is swallowed too. A button is also pressed by Enter or Return
// when it has the focus (Space presses it as Qt has it), once however long
// the key is held.
void GuardControl(QWidget* window, QWidget* control);

}  // namespace jiajian
