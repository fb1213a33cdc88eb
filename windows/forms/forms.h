#pragma once

// The program's three windows as data, for every face that draws them. A Form
// is one window: its caption, colours, icon and picture, and its controls in
// tab order, each a row that names its fields. Geometry is in twips and fonts
// in points, as designed; the conversions to a screen's pixels live here once,
// so the Qt face and the Windows face place every control alike. Faces and
// images are ids: each face maps them to its own fonts and resources. Nothing
// here knows a toolkit.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace jiajian::forms {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// Left, top, width and height in twips (1/1440 inch).
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(PixelRect, PixelRect) = default;
};

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPointsPerInch = 72;
inline constexpr int kDesignDpi = 96;  // 15 twips make one pixel

// A length in twips at the given dots per inch, to the nearest pixel.
int TwipsToPixels(int twips, int dpi = kDesignDpi);
PixelRect ToPixels(TwipRect r, int dpi = kDesignDpi);

// A font size in pixels at the given dots per inch, to the nearest pixel:
// 26.25 pt is 35 px at 96 dpi.
int PointsToPixels(double points, int dpi = kDesignDpi);

// Every window's client area on the screen: 6420 x 4725 twips whose top-left
// corner lies 1485 twips from the left and 1350 from the top, so a newly
// opened window covers the one beneath it exactly.
inline constexpr TwipRect kFrame{.left = 1485, .top = 1350, .width = 6420, .height = 4725};

// The three faces the program names. WindowDefault is the window's own font,
// for controls that name none.
enum class Face { WindowDefault, Li, Song, Hei };

// The face's name as the program asks for it ("隶书", "宋体", "黑体").
std::string_view FaceName(Face face);

enum class Underline : bool { No, Yes };

struct Font {
    Face face = Face::WindowDefault;
    double points = 0;  // ignored for WindowDefault
    Underline underline = Underline::No;
};

// What WindowDefault stands for, and the colour a window writes in when
// nothing names another (the report lines on the results window).
inline constexpr Font kWindowDefaultFont{.face = Face::Song, .points = 9.0};
inline constexpr Rgb kWindowTextColour{0, 0, 0};

enum class Kind { Label, TextBox, Button };

// How many characters a text box takes; a longer paste is cut there. A
// megabyte is far beyond any answer and still quick to draw.
inline constexpr int kTextBoxCharacters = 1 << 20;

// The pointer images shown over some controls.
enum class Pointer { None, Brush, Pen, Rulers, Exit };

// A window's icon and background picture.
enum class Icon { None, Practice };
enum class Picture { None, Sky };

struct Control {
    Kind kind = Kind::Label;
    std::string_view name{};  // as the program's code, its tests and screen readers call it
    std::string_view text{};  // caption of a label or button, start text of a text box
    TwipRect rect{};
    Font font{};
    std::optional<Rgb> colour{};  // text colour; none keeps the default
    std::string_view tip{};     // shown while the mouse rests on a button
    Pointer pointer = Pointer::None;
    bool autoSize = false;      // a label that grows and shrinks to its caption
    std::string_view namedBy{};  // a text box: the caption over it, for screen readers
};

struct Form {
    std::string_view name{};  // SF, cj, about
    std::string_view caption{};
    Rgb background{};
    Icon icon = Icon::None;
    Picture picture = Picture::None;  // drawn from the client area's top-left corner, uncut
    bool taskbarButton = true;
    bool movable = true;
    std::span<const Control> controls{};  // in tab order

    // The control of that name, or nullptr.
    const Control* find(std::string_view controlName) const;
};

// The practice window, the results window and the about window. The about
// window's credit lines are the ones this build was configured with.
const Form& Practice();
const Form& Results();
const Form& About();

// The credit lines as configured (JIAJIAN_AUTHOR, JIAJIAN_MAKER,
// JIAJIAN_PHONE, JIAJIAN_EMAIL), without the captions the about window puts
// before the last two.
struct Credits {
    std::string_view author;
    std::string_view maker;
    std::string_view phone;
    std::string_view email;
};
Credits BuiltCredits();

}  // namespace jiajian::forms
