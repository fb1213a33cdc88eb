#pragma once

// What the three windows share. Each window describes its controls as a
// table of ControlSpec rows (kind, name, text, twip rectangle, font, colour,
// tooltip, pointer image); BuildControls turns the table into widgets in tab
// order, so a window's constructor holds data, not a hundred lines of setters.
// ApplyFrame gives every window the same frame: the same client rectangle, a
// title bar with the close box and the window menu only, and a plain
// background colour.

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>
#include <span>
#include <vector>

class QFont;
class QWidget;

namespace jiajian {

struct PointerImage;

// Every window's client area, in pixels: 6420 x 4725 twips at 99, 90.
inline constexpr QRect kClientArea{99, 90, 428, 315};

struct TwipRect {
    int left, top, width, height;
};

// Layout is given in twips; 15 twips make one pixel at 96 dpi.
QRect ToPixels(TwipRect r);

// The program names three Chinese faces; they are found through the font
// substitutions installed at start-up.
enum class Face { WindowDefault, Li, Song, Hei };

struct FontSpec {
    Face face = Face::WindowDefault;
    double points = 0;  // ignored for WindowDefault
    bool underline = false;
};

inline constexpr const char* kLi = "隶书";
inline constexpr const char* kSong = "宋体";
inline constexpr const char* kHei = "黑体";

// Maps 隶书, 宋体 and 黑体 to the closest faces Debian ships (the real ones
// are used first where they exist). Call once, right after the application
// object is made.
void InstallFontSubstitutions();

// The font wanted: regular weight, size in pixels (points x 4/3) so text
// fits its fixed rectangle whatever the desktop's dpi. The window default is
// 宋体 at 9 points.
QFont MakeFont(FontSpec wanted);

enum class Kind { Label, TextBox, Button };

struct ControlSpec {
    Kind kind;
    const char* name;   // objectName, as the program's code and tests call it
    const char* text;   // caption of a label or button, start text of a text box
    TwipRect rect;
    FontSpec font{};
    std::optional<QColor> colour{};  // text colour; none keeps the default
    const char* tip = nullptr;        // tooltip of a button
    const PointerImage* pointer = nullptr;
    bool autoSize = false;            // a label that grows or shrinks to its caption
    const char* accessibleName = nullptr;  // a text box: the caption over it
};

// Gives a window the common frame: caption, title-bar buttons, client
// rectangle, background colour and default font.
void ApplyFrame(QWidget* window, const QString& caption, const QColor& background);

// Makes the table's controls as children of the window, in tab order, and
// returns them in the table's order.
std::vector<QWidget*> BuildControls(QWidget* window, std::span<const ControlSpec> table);

// Keeps an auto-size label fitted to its caption; call after changing it.
void FitLabel(QWidget* label);

// Ends the program: every window closes at once and the event loop ends with
// exit status 0.
void EndProgram();

}  // namespace jiajian
