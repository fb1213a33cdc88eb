#pragma once

// The Qt face of the program's windows. about opens first; its 继续 opens SF,
// the practice window, which shows the practice state through the
// PracticeView it implements; SF's 退出 opens cj, the results window, over
// it. What each window holds is data in windows/forms; this file turns a form
// into widgets: BuildForm gives a window the common frame (the same client
// rectangle, a title bar with the close box and the window menu only, the
// background colour, the window font) and makes its controls in tab order,
// and Control<T> finds one of them by name, stopping the program at start-up
// when a name or a kind does not match.

#include "forms.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <span>
#include <string_view>
#include <vector>

class QFont;
class QLineEdit;

namespace jiajian {

using forms::Face;
using forms::Kind;

// Every window's client area, in pixels: 6420 x 4725 twips at 99, 90.
QRect ClientArea();

QRect ToQRect(forms::TwipRect r);
QColor ToQColor(forms::Rgb rgb);
QString ToQString(std::string_view text);

// The Qt resource of a window's background picture ("" for none).
QString PictureResource(forms::Picture picture);

// Maps 隶书, 宋体 and 黑体 to the closest faces Debian ships (the real ones
// are used first where they exist). Call once, right after the application
// object is made.
void InstallFontSubstitutions();

// The font wanted: regular weight, size in pixels (points x 4/3) so text
// fits its fixed rectangle whatever the desktop's dpi. The window default is
// 宋体 at 9 points.
QFont MakeFont(forms::Font wanted);

// Gives a window the form's frame: caption, title-bar buttons, client
// rectangle, background colour, icon and default font.
void ApplyFrame(QWidget* window, const forms::Form& form);

// Places the window's client area in its frame position, or as near to it
// as keeps the whole frame on a screen too small for it. ApplyFrame's
// windows do this each time they are shown.
void FitToScreen(QWidget* window);

// Makes the controls as children of the window, in tab order, and returns
// them in the table's order.
std::vector<QWidget*> BuildControls(QWidget* window, std::span<const forms::Control> table);

// ApplyFrame and BuildControls together: the whole window as the form has it.
void BuildForm(QWidget* window, const forms::Form& form);

// The window's control of that name, of widget type T. A name missing from
// the window, or a control of another kind, is a fault in the program that
// stops it at once.
QWidget* FindControl(const QWidget* window, std::string_view name, const char* typeName,
                     bool (*isType)(const QWidget*));
template <typename T>
T* Control(const QWidget* window, std::string_view name) {
    return static_cast<T*>(FindControl(window, name, T::staticMetaObject.className(),
                                       [](const QWidget* w) { return qobject_cast<const T*>(w) != nullptr; }));
}

// Keeps an auto-size label fitted to its caption; call after changing it.
void FitLabel(QWidget* label);

// Ends the program: every window closes at once and the event loop ends with
// exit status 0.
void EndProgram();

}  // namespace jiajian
