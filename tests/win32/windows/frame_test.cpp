// What the three windows share, read back through the Win32 API: the frame
// and its place, each control as its table row has it, tab order and focus,
// colours on the screen, pointer images, tips and the names screen readers
// read.

#include "about_window.h"
#include "images.h"
#include "pointers.h"
#include "practice_window.h"
#include "results_window.h"
#include "text.h"
#include "window_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string_view>

namespace jiajian::win32 {
namespace {

using namespace testing;
using forms::Kind;

// Fixture for the tests run once per window in kWindows: SetUp opens the window through the case's
// own open function and lets it settle. GoogleTest builds a new fixture object for each test, so a
// test may move the focus or change the dpi without disturbing the next one.
class Frame : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        window = &GetParam().open(*program);
        Settle(*program);
    }
    const forms::Form& form() const { return GetParam().form(); }

    // Made by its initializer when the fixture is constructed, so it already exists when SetUp
    // passes it to open().
    std::unique_ptr<Program> program = ScriptedProgram();
    FormWindow* window = nullptr;
};

TEST_P(Frame, clientAreaLiesAtTheFramePositionInTheFrameSize) {
    // The wanted rectangle is compared with the client area and not with the outer window, so the
    // thickness of borders and caption, which differs between systems and themes, does not matter.
    const forms::PixelRect want = forms::ToPixels(forms::kFrame, window->Dpi());
    const RECT client = ClientOnScreen(window->hwnd());
    EXPECT_EQ(client.left, want.x);
    EXPECT_EQ(client.top, want.y);
    EXPECT_EQ(client.right - client.left, want.width);
    EXPECT_EQ(client.bottom - client.top, want.height);
}

TEST_P(Frame, hasCaptionCloseBoxMenuAndResizableBorderButNoMinimizeOrMaximizeBox) {
    HWND hwnd = window->hwnd();
    EXPECT_EQ(ClassName(hwnd), Widen(form().name));
    EXPECT_EQ(WindowText(hwnd), Widen(form().caption));
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    // A tool window's caption would be smaller than the others'.
    EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

TEST_P(Frame, everyControlIsMadeAsItsRowSays) {
    const int dpi = window->Dpi();
    for (const forms::Control& row : form().controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = window->Control(row.name, row.kind);
        const wchar_t* expectedClass = row.kind == Kind::Label     ? L"Static"
                                       : row.kind == Kind::TextBox ? L"Edit"
                                                                   : L"Button";
        // Window class names are case-insensitive in Win32, so the comparison ignores case.
        EXPECT_EQ(_wcsicmp(ClassName(control).c_str(), expectedClass), 0) << Narrow(ClassName(control));
        // The results window writes its rating as it opens.
        const bool rating = &form() == &forms::Results() && row.name == "Label1";
        if (!rating) {
            EXPECT_EQ(WindowText(control), Widen(row.text));
        }

        const RECT r = RectInParent(control);
        const forms::PixelRect p = forms::ToPixels(row.rect, dpi);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        // For a row marked autoSize only the top-left corner is held to the table; its width and
        // height are left unchecked.
        if (!row.autoSize) {
            EXPECT_EQ(r.right - r.left, p.width);
            EXPECT_EQ(r.bottom - r.top, p.height);
        }

        // A row with the WindowDefault face takes the whole default font, its size and underline
        // included, not just the face name.
        const forms::Font wanted = row.font.face == forms::Face::WindowDefault ? forms::kWindowDefaultFont : row.font;
        const LOGFONTW font = FontOf(control);
        EXPECT_EQ(Narrow(font.lfFaceName), forms::FaceName(wanted.face));
        // A negative lfHeight asks for the height of the characters, a positive one for that of
        // the cell with its internal leading. The sign is thus part of what is checked.
        EXPECT_EQ(font.lfHeight, -forms::PointsToPixels(wanted.points, dpi));
        EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(font.lfUnderline != 0, wanted.underline == forms::Underline::Yes);
        EXPECT_FALSE(font.lfItalic);

        if (row.kind == Kind::TextBox) {
            const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
            EXPECT_FALSE(style & ES_MULTILINE);
            // ES_LEFT is zero and cannot be tested for, so left alignment shows as the absence of
            // the other two styles.
            EXPECT_FALSE(style & (ES_CENTER | ES_RIGHT));
            EXPECT_FALSE(style & ES_READONLY);
            EXPECT_GE(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 1 << 20);
        }
    }
}

// The dialog manager asks for the default button with DM_GETDEFID on Enter and falls back to IDOK;
// on Escape it sends IDCANCEL. A control with one of these ids could therefore be pressed by a
// key, and the zero answer means that no default button is reported.
TEST_P(Frame, noControlAnswersTheDialogIdsOfEnterAndEscape) {
    EXPECT_EQ(GetDlgItem(window->hwnd(), IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(window->hwnd(), IDCANCEL), nullptr);
    EXPECT_EQ(SendMessageW(window->hwnd(), DM_GETDEFID, 0, 0), 0);
}

TEST_P(Frame, focusStartsOnTheFirstControlAndTabFollowsTheTableBothWays) {
    std::vector<HWND> order;
    for (const forms::Control& row : form().controls) {
        // Labels take no focus, so the expected tab order is the table's rows without them, in the
        // same sequence.
        if (row.kind != Kind::Label) order.push_back(window->Control(row.name, row.kind));
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(GetFocus(), order.front());
    for (std::size_t step = 1; step <= order.size(); ++step) {
        PostKeyDown(GetFocus(), VK_TAB);
        Settle(*program, 20);
        // The modulo wraps from the last control to the first. With three controls, steps 1, 2 and
        // 3 expect indexes 1, 2 and 0, so the loop ends where it began and the Shift+Tab loop can
        // start from the first control.
        EXPECT_EQ(GetFocus(), order[step % order.size()]) << "after Tab " << step;
    }
    for (std::size_t step = 1; step <= order.size(); ++step) {
        // Settling inside the lambda lets the Tab be handled before WithShift returns.
        WithShift([&] {
            PostKeyDown(GetFocus(), VK_TAB);
            Settle(*program, 20);
        });
        // Counts backwards from the first control. With three controls, steps 1, 2 and 3 give 5 %
        // 3 = 2, 4 % 3 = 1 and 3 % 3 = 0. Starting from twice the size keeps the unsigned
        // subtraction above zero.
        EXPECT_EQ(GetFocus(), order[(order.size() * 2 - step) % order.size()]) << "after Shift+Tab " << step;
    }
}

TEST_P(Frame, labelsAreTransparentAndDrawInTheirColour) {
    const forms::Rgb background = form().background;
    const IndexedPicture* sky = PictureOf(form().picture);
    const Picture shot = Capture(*program, window->hwnd());
    for (const forms::Control& row : form().controls) {
        // A label whose row has no text would leave no ink to look for.
        if (row.kind != Kind::Label || row.text.empty()) continue;
        SCOPED_TRACE(std::string(row.name));
        const RECT r = RectInParent(window->Control(row.name, row.kind));
        const forms::Rgb ink = row.colour.value_or(forms::kWindowTextColour);
        EXPECT_GT(shot.Count(r, ink, 48), 0) << "no pixel of the text colour";
        if (sky) {
            // The sky shows through: some pixel is the picture's own.
            int same = 0;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    // The picture holds palette indexes row by row. Client coordinates index it
                    // directly, with no scaling, so a match needs the sky drawn pixel for pixel
                    // from the client area's corner.
                    if (shot.at(x, y) == sky->palette[sky->pixels[y * sky->width + x]]) ++same;
                }
            }
            // More than a quarter of the label must be untouched background, which leaves room for
            // the glyphs. A label of 80 by 16 pixels has 1280, so at least 321 must match.
            EXPECT_GT(same, (r.right - r.left) * (r.bottom - r.top) / 4);
        } else {
            EXPECT_GT(shot.Count(r, background), (r.right - r.left) * (r.bottom - r.top) / 4);
        }
    }
}

TEST_P(Frame, controlsShowTheirPointerImagesWithTheirHotSpots) {
    struct Expected {
        forms::Pointer pointer;
        PointerImage image;
    };
    const Expected table[] = {{forms::Pointer::Brush, kBrush},
                              {forms::Pointer::Pen, kPen},
                              {forms::Pointer::Rulers, kRulers},
                              {forms::Pointer::Exit, kExit}};
    for (const forms::Control& row : form().controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = window->Control(row.name, row.kind);
        // Clears the cursor first, so that one left over from the previous control cannot pass for
        // this control's answer.
        SetCursor(nullptr);
        // WM_SETCURSOR is sent by hand as the system would for a mouse move over the client area,
        // so the real pointer need not move.
        SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        HCURSOR shown = GetCursor();
        if (row.pointer == forms::Pointer::None) {
            for (const Expected& e : table) EXPECT_NE(shown, CursorOf(e.pointer));
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, CursorOf(row.pointer));
        // GetIconInfo hands out new copies of the bitmaps, which the caller must delete; hence the
        // DeleteObject calls below.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(shown, &info));
        EXPECT_FALSE(info.fIcon);
        for (const Expected& e : table) {
            if (e.pointer != row.pointer) continue;
            EXPECT_EQ(static_cast<int>(info.xHotspot), e.image.hotX);
            EXPECT_EQ(static_cast<int>(info.yHotspot), e.image.hotY);
        }
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        // Only the width is checked: a monochrome cursor's mask holds two images one above the
        // other and is twice as high.
        EXPECT_EQ(mask.bmWidth, 32);
        if (info.hbmColor) {
            BITMAP colour{};
            GetObjectW(info.hbmColor, sizeof colour, &colour);
            EXPECT_EQ(colour.bmWidth, 32);
            EXPECT_EQ(colour.bmHeight, 32);
            DeleteObject(info.hbmColor);
        }
        DeleteObject(info.hbmMask);
    }
}

// Finds the tooltip control by its owner, since a tooltip is a popup and not a child of the
// window. The search covers this thread's windows, stops at the first match and yields null if
// there is none.
HWND TooltipOf(HWND window) {
    struct Search {
        HWND owner;
        HWND found;
    } search{window, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetWindow(hwnd, GW_OWNER) == s->owner && ClassName(hwnd) == TOOLTIPS_CLASSW) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_P(Frame, buttonsWithATipShowItAsATooltip) {
    int tips = 0;
    HWND tooltip = TooltipOf(window->hwnd());
    for (const forms::Control& row : form().controls) {
        if (row.tip.empty()) continue;
        ++tips;
        SCOPED_TRACE(std::string(row.name));
        ASSERT_NE(tooltip, nullptr);
        wchar_t text[128]{};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window->hwnd();
        // A tool is identified by its window and uId together; here the uId is the control's
        // handle, so the lookup relies on tips being registered that way.
        tool.uId = reinterpret_cast<UINT_PTR>(window->Control(row.name, row.kind));
        tool.lpszText = text;
        SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(std::wstring(text), Widen(row.tip));
    }
    if (tooltip) {
        // The equal count shows that the tooltip has no tools beyond the rows with a tip.
        EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), tips);
        EXPECT_EQ(Narrow(FontOf(tooltip).lfFaceName), forms::FaceName(forms::kWindowDefaultFont.face));
    } else {
        EXPECT_EQ(tips, 0);
    }
}

TEST_P(Frame, onlyThePracticeWindowHasTheProgramIcon) {
    const auto icon = GetClassLongPtrW(window->hwnd(), GCLP_HICON);
    if (form().icon == forms::Icon::Practice) {
        EXPECT_NE(icon, 0);
    } else {
        EXPECT_EQ(icon, 0);
    }
}

TEST_P(Frame, eachTextBoxFollowsItsCaptionInZOrderSoScreenReadersNameIt) {
    for (const forms::Control& row : form().controls) {
        if (row.kind != Kind::TextBox) continue;
        SCOPED_TRACE(std::string(row.name));
        // GW_HWNDPREV gives the sibling directly above in the z-order, so any control placed
        // between a caption and its box fails the test.
        HWND before = GetWindow(window->Control(row.name, row.kind), GW_HWNDPREV);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(ClassName(before), L"Static");
        EXPECT_EQ(WindowText(before), Widen(row.namedBy));
    }
}

TEST_P(Frame, aChangeOfDpiScalesTheControlsAndTheirFonts) {
    constexpr int kDpi = 144;
    RECT suggested{};
    GetWindowRect(window->hwnd(), &suggested);
    // The suggested rectangle is the window's present one, so the message asks for no new place or
    // size. SendMessageW returns after the window has handled it, so the results can be read at
    // once.
    SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), kDpi);
    for (const forms::Control& row : form().controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = window->Control(row.name, row.kind);
        const forms::PixelRect p = forms::ToPixels(row.rect, kDpi);
        const RECT r = RectInParent(control);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        if (!row.autoSize) {
            EXPECT_EQ(r.right - r.left, p.width);
        }
        const forms::Font wanted = row.font.face == forms::Face::WindowDefault ? forms::kWindowDefaultFont : row.font;
        EXPECT_EQ(FontOf(control).lfHeight, -forms::PointsToPixels(wanted.points, kDpi));
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, Frame, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// Where a frame lands on the primary monitor's work area.
TEST(Placement, aFrameThatFitsStaysAndOneThatDoesNotMovesJustEnough) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const POINT origin{0, 0};
    GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT work = info.rcWork;
    // The size of the work area makes the last case larger than the screen's area whatever the
    // resolution.
    const LONG w = work.right - work.left;
    const LONG h = work.bottom - work.top;
    struct Case {
        const char* name;
        RECT frame;
        RECT expected;
    };
    // Each expected frame keeps its size and is only shifted. The second case is 100 by 100 and
    // sticks out 50 to the right and 70 below, so it moves left by 50 and up by 70, until it ends
    // on both edges.
    const Case cases[] = {
        {"fits", {work.left + 10, work.top + 20, work.left + 110, work.top + 120},
         {work.left + 10, work.top + 20, work.left + 110, work.top + 120}},
        {"past the right and bottom edges", {work.right - 50, work.bottom - 30, work.right + 50, work.bottom + 70},
         {work.right - 100, work.bottom - 100, work.right, work.bottom}},
        {"before the left and top edges", {work.left - 40, work.top - 5, work.left + 60, work.top + 95},
         {work.left, work.top, work.left + 100, work.top + 100}},
        {"larger than the area keeps its top-left corner on it",
         {work.left + 30, work.top + 30, work.left + 30 + w + 200, work.top + 30 + h + 100},
         {work.left, work.top, work.left + w + 200, work.top + h + 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT got = FitToWorkArea(c.frame);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

}  // namespace
}  // namespace jiajian::win32
