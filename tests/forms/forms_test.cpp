// What a slip in a form's rows would break, checked on the data alone: two
// controls of one window under one name (a face finds them by name), a
// control outside the client area (it would be cut off or hidden), a text box
// without the caption that names it for a screen reader, and the conversions
// every face places the controls with.

#include "forms.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace jiajian::forms {
namespace {

struct WindowCase {
    const char* name;
    const Form& (*form)();
};

// A case prints as its window's name (not as raw bytes), in test lists and
// failures alike.
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase kWindows[] = {{"SF", &Practice}, {"cj", &Results}, {"about", &About}};

class EveryForm : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EveryForm, NamesItsControlsOnce) {
    const Form& form = GetParam().form();
    EXPECT_EQ(form.name, GetParam().name);
    std::set<std::string_view> seen;
    for (const Control& control : form.controls) {
        EXPECT_TRUE(seen.insert(control.name).second) << "twice: " << control.name;
        EXPECT_EQ(form.find(control.name), &control);
    }
    EXPECT_EQ(form.find("Nothing"), nullptr);
}

TEST_P(EveryForm, KeepsEveryControlInsideTheClientArea) {
    for (const Control& control : GetParam().form().controls) {
        const TwipRect r = control.rect;
        SCOPED_TRACE(std::string(control.name));
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.left + r.width, kFrame.width);
        EXPECT_LE(r.top + r.height, kFrame.height);
    }
}

TEST_P(EveryForm, NamesEveryTextBoxAndGivesEveryFontASize) {
    for (const Control& control : GetParam().form().controls) {
        SCOPED_TRACE(std::string(control.name));
        if (control.kind == Kind::TextBox) {
            EXPECT_FALSE(control.namedBy.empty());
        }
        if (control.font.face != Face::WindowDefault) {
            EXPECT_GT(control.font.points, 0);
        }
        if (control.kind != Kind::Button) {
            EXPECT_TRUE(control.tip.empty()) << "only buttons have tips";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Conversions, PlaceTheFrameAtEveryDpi) {
    EXPECT_EQ(ToPixels(kFrame), (PixelRect{99, 90, 428, 315}));
    EXPECT_EQ(ToPixels(kFrame, 144), (PixelRect{149, 135, 642, 473}));  // 148.5 and 472.5 round up
    EXPECT_EQ(ToPixels({360, 1560, 735, 615}, 144), (PixelRect{36, 156, 74, 62}));
    EXPECT_EQ(TwipsToPixels(7, 96), 0);
    EXPECT_EQ(TwipsToPixels(8, 96), 1);
}

TEST(Conversions, SizeFontsToTheNearestPixel) {
    struct Row {
        double points;
        int dpi;
        int pixels;
    };
    const Row rows[] = {
        {26.25, 96, 35}, {21.75, 96, 29}, {15.75, 96, 21}, {14.25, 96, 19}, {9.0, 96, 12},
        {26.25, 144, 53}, {21.75, 144, 44}, {15.75, 144, 32}, {14.25, 144, 29}, {9.0, 144, 18},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PointsToPixels(row.points, row.dpi), row.pixels) << row.points << " pt at " << row.dpi;
    }
}

TEST(Faces, AreAskedForByTheirChineseNames) {
    EXPECT_EQ(FaceName(Face::Li), "隶书");
    EXPECT_EQ(FaceName(Face::Song), "宋体");
    EXPECT_EQ(FaceName(Face::Hei), "黑体");
    EXPECT_EQ(FaceName(Face::WindowDefault), FaceName(kWindowDefaultFont.face));
}

}  // namespace
}  // namespace jiajian::forms
