/*
 * Holds the three windows as constant tables and turns their twips and points into pixels. A face
 * takes a Form from Practice, Results or About, walks its controls in order or looks one up by
 * name, and converts each rectangle and font size for its screen's dpi. The tables are built at
 * compile time and are not changed afterwards, so the references, spans and text views handed out
 * stay valid for the whole run.
 */
#include "forms.h"

#include "credits.h"

#include <cmath>

namespace jiajian::forms {
namespace {

constexpr Rgb kCyan{128, 255, 255};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kNumberBlue{0, 0, 192};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kPurple{192, 0, 192};
constexpr Rgb kDarkRed{64, 0, 0};

// At 96 dpi these sizes come to whole pixels: 26.25 points are 35, 21.75 are 29 and 15.75 are 21.
// Other sizes or resolutions may need rounding.
constexpr Font kNumberFont{.face = Face::Song, .points = 26.25};
constexpr Font kSignFont{.face = Face::Hei, .points = 21.75};
constexpr Font kButtonFont{.face = Face::Li, .points = 15.75, .underline = Underline::Yes};
constexpr Font kHeadingFont{.face = Face::Li, .points = 26.25};
constexpr Font kCreditFont{.face = Face::Hei, .points = 15.75};

constexpr std::string_view kHeading = "二十以内加减法练习";

// The order of the rows is the tab order, so moving a row changes how the keyboard travels: first
// number, draw button, second number, answer. The captions over the boxes are separate labels, and
// namedBy repeats their text, so the two must be changed together. Label7 and Label8 start empty.
constexpr Control kPracticeControls[] = {
    {.kind = Kind::TextBox, .name = "Text1", .rect = {360, 1560, 735, 615}, .font = kNumberFont,
     .colour = kNumberBlue, .namedBy = "第一个数"},
    {.kind = Kind::Button, .name = "Command1", .text = "出题", .rect = {360, 4080, 1335, 495},
     .font = kButtonFont, .tip = "单击此处出题", .pointer = Pointer::Brush},
    {.kind = Kind::TextBox, .name = "Text2", .rect = {2400, 1560, 735, 615}, .font = kNumberFont,
     .colour = kNumberBlue, .namedBy = "第二个数"},
    {.kind = Kind::TextBox, .name = "Text3", .rect = {4440, 1560, 735, 615}, .font = kNumberFont,
     .colour = kRed, .pointer = Pointer::Pen, .namedBy = "答案"},
    {.kind = Kind::Label, .name = "Label1", .text = "+", .rect = {1560, 1560, 495, 495}, .font = kSignFont,
     .colour = kBlack},
    {.kind = Kind::Label, .name = "Label2", .text = "=", .rect = {3720, 1560, 495, 495}, .font = kSignFont,
     .colour = kBlack},
    {.kind = Kind::Button, .name = "Command2", .text = "确定", .rect = {2280, 4080, 1335, 495},
     .font = kButtonFont, .tip = "单击此处判断对错", .pointer = Pointer::Rulers},
    {.kind = Kind::Button, .name = "Command3", .text = "退出", .rect = {4320, 4080, 1335, 495},
     .font = kButtonFont, .tip = "再见", .pointer = Pointer::Exit},
    {.kind = Kind::Label, .name = "Label3", .text = "第一个数", .rect = {360, 1080, 855, 375}},
    {.kind = Kind::Label, .name = "Label4", .text = "第二个数", .rect = {2400, 1080, 855, 375}},
    {.kind = Kind::Label, .name = "Label5", .text = "答案", .rect = {4560, 1080, 855, 375}},
    {.kind = Kind::Label, .name = "Label6", .text = kHeading, .rect = {720, 240, 4860, 525},
     .font = kHeadingFont, .colour = kPurple, .autoSize = true},
    {.kind = Kind::Label, .name = "Label7", .rect = {240, 2880, 270, 525}, .font = kHeadingFont,
     .colour = kRed, .autoSize = true},
    {.kind = Kind::Label, .name = "Label8", .rect = {360, 2280, 2175, 615},
     .font = {.face = Face::Song, .points = 14.25}, .colour = kDarkRed},
};

// Only the buttons and the rating label are listed; the report lines are written on the window's
// surface and have no row here. The label starts empty and gets its text at run time. The buttons
// name no font, so they take the window's default.
constexpr Control kResultsControls[] = {
    {.kind = Kind::Button, .name = "Command1", .text = "继续做题", .rect = {720, 3840, 1095, 495},
     .pointer = Pointer::Brush},
    {.kind = Kind::Button, .name = "Command2", .text = "退出", .rect = {4080, 3840, 1020, 525},
     .pointer = Pointer::Exit},
    {.kind = Kind::Label, .name = "Label1", .rect = {720, 2040, 4695, 735}, .font = kHeadingFont,
     .colour = kRed},
};

// The phone and e-mail rows use texts that already include their captions, while the author's
// caption is a label of its own beside the name.
constexpr Control kAboutControls[] = {
    {.kind = Kind::Button, .name = "Command1", .text = "继续", .rect = {4080, 4080, 1095, 375}},
    {.kind = Kind::Label, .name = "Label1", .text = "作者：", .rect = {1800, 1320, 975, 375}, .font = kCreditFont},
    {.kind = Kind::Label, .name = "Label2", .text = credits::kAuthor, .rect = {3120, 1320, 975, 375},
     .font = kCreditFont},
    {.kind = Kind::Label, .name = "Label3", .text = credits::kMaker, .rect = {1080, 1920, 4335, 495},
     .font = kCreditFont},
    {.kind = Kind::Label, .name = "Label4", .text = credits::kPhoneLine, .rect = {1320, 2520, 3375, 735},
     .font = kCreditFont},
    {.kind = Kind::Label, .name = "Label5", .text = credits::kEmailLine, .rect = {840, 3120, 4575, 495},
     .font = kCreditFont},
    {.kind = Kind::Label, .name = "Label6", .text = kHeading, .rect = {480, 240, 4860, 525},
     .font = kHeadingFont, .colour = kPurple, .autoSize = true},
};

// The caption speaks of one hundred while the heading inside speaks of twenty;
// the problems are those within twenty.
constexpr Form kPractice{.name = "SF", .caption = "一百以内加减法练习", .background = kCyan,
                         .icon = Icon::Practice, .controls = kPracticeControls};
constexpr Form kResults{.name = "cj", .caption = "成绩", .background = kGrey, .picture = Picture::Sky,
                        .controls = kResultsControls};
// The about window stays where it opens and keeps off the taskbar.
constexpr Form kAbout{.name = "about", .caption = "关于", .background = kCyan, .taskbarButton = false,
                      .movable = false, .controls = kAboutControls};

}  // namespace

// The product is formed in double, so a large length cannot overflow int. Halves round away from
// zero: 270 twips at 120 dpi are 22.5 and become 23.
int TwipsToPixels(int twips, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

// Width and height are rounded by themselves and not taken from rounded edges. Controls of equal
// design size therefore stay equal wherever they stand: at 144 dpi each 1335 twip button is 133.5,
// so 134 pixels wide.
PixelRect ToPixels(TwipRect r, int dpi) {
    return {TwipsToPixels(r.left, dpi), TwipsToPixels(r.top, dpi), TwipsToPixels(r.width, dpi),
            TwipsToPixels(r.height, dpi)};
}

// Rounds like the lengths do: 14.25 points at 120 dpi are 23.75 and become 24 pixels.
int PointsToPixels(double points, int dpi) {
    return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

std::string_view FaceName(Face face) {
    switch (face) {
    case Face::Li: return "隶书";
    case Face::Hei: return "黑体";
    case Face::Song:
    // The window's default font is Song too, so both ids share one name; this must keep agreeing
    // with kWindowDefaultFont in the header.
    case Face::WindowDefault: return "宋体";
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets a compiler
    // warn when a new face has no name here.
    return "宋体";
}

// Compares whole names, case included, and returns the first match. Names are unique only within
// one form, as each of the three has a Command1. The pointer leads into the form's own table, so
// the caller must not free it.
const Control* Form::find(std::string_view controlName) const {
    for (const Control& control : controls) {
        if (control.name == controlName) return &control;
    }
    return nullptr;
}

const Form& Practice() { return kPractice; }
const Form& Results() { return kResults; }
const Form& About() { return kAbout; }

// Gives the bare phone and e-mail values, unlike the about window's rows, which show them with
// their captions.
Credits BuiltCredits() { return {credits::kAuthor, credits::kMaker, credits::kPhone, credits::kEmail}; }

}  // namespace jiajian::forms
