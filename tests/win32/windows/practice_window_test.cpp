// The practice window driven as a pupil drives it: buttons pressed by
// BM_CLICK, by the keyboard and by the mouse (after the double-click
// interval), texts typed and pasted, and what it shows read back.

#include "practice_window.h"
#include "report.h"
#include "results_window.h"
#include "text.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace jiajian::win32 {
namespace {

using namespace testing;

constexpr forms::Rgb kFeedbackRed{255, 0, 0};

class Practice : public ::testing::Test {
protected:
    // Problems 9 + 4, then 20 - 0, then 5 + 2.
    std::unique_ptr<Program> program =
        ScriptedProgram({DrawOf(9), DrawOf(4), 0.1f, DrawOf(20), DrawOf(0), 0.9f, DrawOf(5), DrawOf(2), 0.2f});
    SF* sf = nullptr;

    void SetUp() override {
        sf = &program->OpenPractice();
        Settle(*program);
    }
    void Click(HWND button) {
        SendMessageW(button, BM_CLICK, 0, 0);
        Settle(*program, 30);
    }
    void Type(HWND box, const wchar_t* text) { SetWindowTextW(box, text); }
    long long Problems() const { return static_cast<long long>(program->state.cz.toDouble()); }
};

TEST_F(Practice, aProblemIsShownAndJudgedWithTheFocusInTheAnswerBox) {
    EXPECT_EQ(GetFocus(), sf->Text1);
    Click(sf->Command1);
    EXPECT_EQ(WindowText(sf->Text1), L"9");
    EXPECT_EQ(WindowText(sf->Text2), L"4");
    EXPECT_EQ(WindowText(sf->Label1), L"+");
    EXPECT_EQ(WindowText(sf->Label8), L"第 1题");
    EXPECT_EQ(GetFocus(), sf->Text3);

    Type(sf->Text3, L"12");
    Click(sf->Command2);
    EXPECT_EQ(sf->Text(ViewText::Feedback), std::string(kEncouragement));
    EXPECT_EQ(WindowText(sf->Text3), L"");
    EXPECT_EQ(GetFocus(), sf->Text3);

    Type(sf->Text3, L"13");
    Click(sf->Command2);
    EXPECT_EQ(sf->Text(ViewText::Feedback), std::string(kPraise));
    EXPECT_EQ(program->state.c1, 1);
}

TEST_F(Practice, theNumbersAreBlueAndTheAnswerRedOnWhite) {
    Click(sf->Command1);  // 9 + 4
    Type(sf->Text3, L"13");
    const Picture shot = Capture(*program, sf->hwnd());
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        SCOPED_TRACE(name);
        const forms::Control& row = *forms::Practice().find(name);
        const RECT r = RectInParent(sf->Control(row.name, row.kind));
        EXPECT_GT(shot.Count(r, *row.colour, 40), 10) << "no digit in the box's colour";
        EXPECT_GT(shot.Count(r, forms::Rgb{255, 255, 255}), (r.right - r.left) * (r.bottom - r.top) / 3);
    }
    // Each box in its own colour only: no blue in the answer, no red in the numbers.
    const RECT answer = RectInParent(sf->Text3);
    EXPECT_EQ(shot.Count(answer, forms::Rgb{0, 0, 192}, 40), 0);
    const RECT first = RectInParent(sf->Text1);
    EXPECT_EQ(shot.Count(first, kFeedbackRed, 40), 0);
}

TEST_F(Practice, theFeedbackLabelGrowsWithItsTextAndShrinksBackWhenEmptied) {
    const forms::PixelRect row = forms::ToPixels(forms::Practice().find("Label7")->rect, sf->Dpi());
    Click(sf->Command1);
    Type(sf->Text3, L"13");
    Click(sf->Command2);
    RECT grown = RectInParent(sf->Label7);
    EXPECT_GT(grown.right - grown.left, row.width * 5);
    // As wide and as high as the caption needs in the label's own font.
    HDC dc = GetDC(sf->Label7);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(sf->Label7, WM_GETFONT, 0, 0)));
    const std::wstring caption = WindowText(sf->Label7);
    SIZE needed{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &needed);
    SelectObject(dc, old);
    ReleaseDC(sf->Label7, dc);
    EXPECT_EQ(grown.right - grown.left, needed.cx);
    EXPECT_EQ(grown.bottom - grown.top, needed.cy);
    EXPECT_GT(Capture(*program, sf->hwnd()).Count(grown, kFeedbackRed, 48), 0);

    Click(sf->Command1);
    EXPECT_EQ(WindowText(sf->Label7), L"");
    const RECT shrunk = RectInParent(sf->Label7);
    EXPECT_EQ(shrunk.right - shrunk.left, row.width);
    EXPECT_EQ(shrunk.bottom - shrunk.top, row.height);
    // A transparent label does not erase its old text: the window beneath
    // it has to be painted again, so no red of the old feedback is left.
    const Picture emptied = Capture(*program, sf->hwnd());
    EXPECT_EQ(emptied.Count(grown, kFeedbackRed, 48), 0);
    EXPECT_GT(emptied.Count(grown, forms::Practice().background), (grown.right - grown.left) * (grown.bottom - grown.top) * 9 / 10);
}

TEST_F(Practice, theSignLabelRepaintsCleanlyWhenItChanges) {
    Click(sf->Command1);  // +
    Click(sf->Command1);  // -
    EXPECT_EQ(WindowText(sf->Label1), L"-");
    const RECT sign = RectInParent(sf->Label1);
    const Picture shot = Capture(*program, sf->hwnd());
    // A "-" is one bar: no column of the "+" that was there stays dark
    // above or below it.
    int darkRows = 0;
    for (int y = sign.top; y < sign.bottom; ++y) {
        RECT line{sign.left, y, sign.right, y + 1};
        if (shot.Count(line, forms::Rgb{0, 0, 0}, 96) > 0) ++darkRows;
    }
    EXPECT_GT(darkRows, 0);
    EXPECT_LT(darkRows, (sign.bottom - sign.top) / 3);
}

TEST_F(Practice, spaceAndEnterPressOnlyTheFocusedButtonAndAHeldEnterPressesItOnce) {
    // Five problems' draws: one for each press below.
    program.reset();
    program = ScriptedProgram({DrawOf(1), DrawOf(2), 0.1f, DrawOf(3), DrawOf(4), 0.1f, DrawOf(5), DrawOf(6), 0.1f,
                               DrawOf(7), DrawOf(8), 0.1f, DrawOf(9), DrawOf(1), 0.1f});
    sf = &program->OpenPractice();
    Settle(*program);
    SetFocus(sf->Command1);
    PostKeyDown(sf->Command1, VK_SPACE);
    PostKeyUp(sf->Command1, VK_SPACE);
    Settle(*program, 50);
    EXPECT_EQ(Problems(), 1);

    // Held, with an odd and an even number of repeats: pressed once each time.
    long long expected = 1;
    for (const UINT key : {VK_RETURN, VK_SPACE}) {
        for (const int repeats : {3, 4}) {
            SCOPED_TRACE((key == VK_RETURN ? "Enter, " : "Space, ") + std::to_string(repeats) + " repeats");
            SetFocus(sf->Command1);
            PostKeyDown(sf->Command1, key);
            for (int i = 0; i < repeats; ++i) PostKeyDown(sf->Command1, key, true);
            PostKeyUp(sf->Command1, key);
            Settle(*program, 50);
            EXPECT_EQ(Problems(), ++expected);
        }
    }
}

TEST_F(Practice, enterAndEscapeInATextBoxPressNothing) {
    Click(sf->Command1);
    Type(sf->Text3, L"13");
    for (HWND box : {sf->Text1, sf->Text2, sf->Text3}) {
        SetFocus(box);
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            PostKeyDown(box, key);
            PostKeyUp(box, key);
        }
    }
    Settle(*program, 50);
    EXPECT_EQ(Problems(), 1);
    EXPECT_EQ(WindowText(sf->Label7), L"");
    EXPECT_EQ(WindowText(sf->Text3), L"13");
    EXPECT_EQ(program->Results(), nullptr);
    EXPECT_FALSE(program->Ended());
}

TEST_F(Practice, mousePressesWaitForTheDoubleClickIntervalButKeysAndButtonClicksDoNot) {
    // The second click of a double click on 继续 lands here at once.
    PostClick(sf->Command3);
    Settle(*program, 30);
    EXPECT_FALSE(program->Ended());
    PostClick(sf->Command1);
    Settle(*program, 30);
    EXPECT_EQ(Problems(), 0);

    Click(sf->Command1);  // BM_CLICK, as a screen reader presses
    EXPECT_EQ(Problems(), 1);

    WaitOutTheGuard();
    PostClick(sf->Command1);
    Settle(*program, 50);
    EXPECT_EQ(Problems(), 2);

    // Becoming active again starts the interval again: a click a quick
    // double click's gap later presses nothing.
    SendMessageW(sf->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    Sleep(100);
    PostClick(sf->Command1);
    Settle(*program, 30);
    EXPECT_EQ(Problems(), 2);

    // But not when a click on the window made it active: that click acts.
    WaitOutTheGuard();
    SendMessageW(sf->hwnd(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    PostClick(sf->Command1);
    Settle(*program, 30);
    EXPECT_EQ(Problems(), 3);
}

// A left press on the control at that tick count, as the message loop gets
// it from the queue; whether the program lets it through (else it is
// dropped, with its release).
bool PressTaken(Program& program, HWND control, DWORD pressedAt) {
    MSG press{control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), pressedAt, {}};
    const bool taken = !program.PreTranslate(press);
    MSG release{control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5), pressedAt, {}};
    EXPECT_EQ(program.PreTranslate(release), !taken) << "the release does not go with its press";
    return taken;
}

// When a press on a control is taken, counted from the window's activation
// in fractions of the system's double-click interval: the guard lasts that
// interval and a quarter after an activation by anything but a press on the
// window, and the press that itself made the window active (the system
// activates the window first, then hands the press on) is taken at once.
// The press is stamped with the message's 32-bit time, as the queue stamps it.
struct PressCase {
    const char* name;
    WORD activation;  // WA_ACTIVE (by the program, the window above closing) or WA_CLICKACTIVE
    int sixteenths;   // of the double-click interval after the activation; negative: before it
    bool taken;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class PressAfterActivation : public Practice, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressAfterActivation, isTakenOnlyOutsideTheGuard) {
    const PressCase& c = GetParam();
    WaitOutTheGuard();  // long after the window appeared
    const DWORD before = GetTickCount();
    if (c.activation == WA_CLICKACTIVE) {
        SendMessageW(sf->hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(sf->hwnd()),
                     MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    }
    SendMessageW(sf->hwnd(), WM_ACTIVATE, c.activation, 0);
    const DWORD after = GetTickCount();
    const auto interval = static_cast<LONG>(GetDoubleClickTime());
    const LONG offset = interval * c.sixteenths / 16;
    // Counted from the end of the activation when later, from its start when
    // earlier, so the case holds wherever in between it was noted.
    const DWORD pressedAt = offset > 0 ? after + static_cast<DWORD>(offset) : before + static_cast<DWORD>(offset);
    EXPECT_EQ(PressTaken(*program, sf->Command1, pressedAt), c.taken) << "interval " << interval << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Guard, PressAfterActivation,
    ::testing::Values(PressCase{"ThePressThatActivatedTheWindow", WA_CLICKACTIVE, -1, true},
                      PressCase{"ThePressThatActivatedTheWindowHandedOverLate", WA_CLICKACTIVE, 3, true},
                      PressCase{"PressedJustBeforeAnActivationByTheProgram", WA_ACTIVE, -1, false},
                      PressCase{"SecondClickOfAQuickDoubleClick", WA_ACTIVE, 3, false},
                      PressCase{"SecondClickOfASlowDoubleClick", WA_ACTIVE, 15, false},
                      PressCase{"SecondClickHandedOverLate", WA_ACTIVE, 19, false},
                      PressCase{"AfterTheIntervalAndAQuarter", WA_ACTIVE, 21, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(Practice, aPressMadeBeforeTheWindowAppearedIsRefused) {
    // The second click of a double click, queued while the window was made.
    const DWORD before = GetTickCount();
    cj& results = program->OpenResults();
    EXPECT_FALSE(PressTaken(*program, results.Command1, before - 1));
    EXPECT_FALSE(PressTaken(*program, results.Command1, GetTickCount()));
}

TEST(MessageTime, isWidenedToTheMomentNearestNowAcrossTheTickCountsWrap) {
    constexpr rules::Millis kWrap = rules::Millis{1} << 32;
    struct Case {
        const char* name;
        rules::Millis now;
        DWORD messageTime;
        rules::Millis expected;
    };
    const Case cases[] = {
        {"a moment ago", 10'000, 9'990, 9'990},
        {"a moment ago, the tick count wrapped since", 3 * kWrap + 16, 0xFFFF'FFF0u, 3 * kWrap - 16},
        {"a moment ahead, across the wrap", 3 * kWrap - 16, 0x10u, 3 * kWrap + 16},
        {"fifty days on", 50LL * 24 * 3600 * 1000, static_cast<DWORD>(50LL * 24 * 3600 * 1000 - 300),
         50LL * 24 * 3600 * 1000 - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageMillis(c.messageTime, c.now), c.expected);
    }
}

TEST(CloseSource, theCloseBoxGivesThePointersPlaceAndAKeyGivesNone) {
    struct Case {
        const char* name;
        LPARAM lParam;
        bool keyDown;
        rules::CloseSource expected;
    };
    const Case cases[] = {
        {"the close box", MAKELPARAM(520, 80), false, rules::CloseSource::Pointer},
        {"the close box at the screen's top-left corner column", MAKELPARAM(0, 80), false, rules::CloseSource::Pointer},
        {"Alt+F4", 0, true, rules::CloseSource::Keyboard},
        {"the window menu by keys", -1, true, rules::CloseSource::Keyboard},
        {"the window manager's close under Wine", 0, false, rules::CloseSource::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloseSourceOf(c.lParam, c.keyDown), c.expected);
    }
}

// A request to close a window, made the moment the window became active in
// one of the ways a pupil meets: whether the window closes.
struct CloseCase {
    const char* name;
    // How the window is made active (or opened) just before.
    // (Windows' own WA_CLICKACTIVE cannot be made here: a window made active
    // by a program is told WA_ACTIVE. PressAfterActivation has it.)
    enum class Before { Opened, AboveClosed, WindowManagersCloseWhileInactiveWine } before;
    enum class Request { CloseBox, WindowManager, AltF4, Taskkill } request;
    bool closes;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseRightAfter : public Practice, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRightAfter, actsOrWaitsAsTheRulesSay) {
    using Before = CloseCase::Before;
    using Request = CloseCase::Request;
    const CloseCase& c = GetParam();
    Click(sf->Command1);
    Click(sf->Command3);  // 成绩 opens over the practice window
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    HWND target = results->hwnd();
    switch (c.before) {
    case Before::Opened:
        break;
    case Before::AboveClosed:
        // 成绩 closes; the practice window beneath becomes active (and under
        // Wine the window manager then gives it the focus: HTMENU).
        target = sf->hwnd();
        results->Close();
        SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTMENU, WM_LBUTTONDOWN));
        ASSERT_EQ(GetActiveWindow(), target);
        break;
    case Before::WindowManagersCloseWhileInactiveWine:
        // Wine, on the window manager's close of the inactive practice
        // window: the press's WM_MOUSEACTIVATE, then an activation as
        // WA_ACTIVE, then SC_CLOSE.
        target = sf->hwnd();
        WaitOutTheGuard();
        SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLOSE, WM_NCLBUTTONDOWN));
        SetActiveWindow(target);
        ASSERT_EQ(GetActiveWindow(), target);
        break;
    }
    switch (c.request) {
    case Request::CloseBox: {
        RECT frame{};
        GetWindowRect(target, &frame);
        SendMessageW(target, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(frame.right - 10, frame.top + 10));
        break;
    }
    case Request::WindowManager:
        SendMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Request::AltF4:
        WithKeysDown({VK_MENU, VK_F4}, [&] { SendMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0); });
        break;
    case Request::Taskkill:
        SendMessageW(target, WM_CLOSE, 0, 0);
        break;
    }
    Settle(*program, 30);
    EXPECT_EQ(!IsWindow(target), c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, CloseRightAfter,
    ::testing::Values(
        CloseCase{"TheCloseBoxOfAWindowThatHasJustOpened", CloseCase::Before::Opened, CloseCase::Request::CloseBox, false},
        CloseCase{"TheWindowManagersCloseOfAWindowThatHasJustOpened", CloseCase::Before::Opened,
                  CloseCase::Request::WindowManager, false},
        CloseCase{"AltF4OnAWindowThatHasJustOpened", CloseCase::Before::Opened, CloseCase::Request::AltF4, true},
        CloseCase{"TaskkillOnAWindowThatHasJustOpened", CloseCase::Before::Opened, CloseCase::Request::Taskkill, true},
        CloseCase{"TheCloseBoxOfTheWindowBeneathAsTheOneAboveCloses", CloseCase::Before::AboveClosed,
                  CloseCase::Request::CloseBox, false},
        CloseCase{"TheWindowManagersCloseOfTheWindowBeneathAsTheOneAboveCloses", CloseCase::Before::AboveClosed,
                  CloseCase::Request::WindowManager, false},
        CloseCase{"AltF4OnTheWindowBeneathAsTheOneAboveCloses", CloseCase::Before::AboveClosed,
                  CloseCase::Request::AltF4, true},
        CloseCase{"OneClickOnTheCloseBoxOfAnInactiveWindowUnderWine",
                  CloseCase::Before::WindowManagersCloseWhileInactiveWine, CloseCase::Request::WindowManager, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(Practice, theCloseBoxTakesNoRequestRightAfterTheWindowOpensOrBecomesActive) {
    Click(sf->Command1);
    Click(sf->Command3);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    // The second click of a double click on a close box, on the window that
    // has just opened there.
    SendMessageW(results->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(*program, 30);
    ASSERT_EQ(program->Results(), results);
    WaitOutTheGuard();
    SendMessageW(results->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(*program, 30);
    EXPECT_EQ(program->Results(), nullptr);

    // SF active again as 成绩 closed: its close box waits too.
    SendMessageW(sf->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageW(sf->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(*program, 30);
    EXPECT_EQ(program->Practice(), sf);
    EXPECT_FALSE(program->Ended());
    // A click on the close box of an inactive window activates it and closes it.
    SendMessageW(sf->hwnd(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    WaitOutTheGuard();
    SendMessageW(sf->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(*program, 30);
    EXPECT_TRUE(program->Ended());
}

// Ended from outside: taskkill and Task Manager send WM_CLOSE to every
// top-level window, the hidden owner too; a log-off sends WM_ENDSESSION.
struct OutsideEnd {
    const char* name;
    bool toOwner;  // else to SF
    UINT message;
    WPARAM wParam;
};

void PrintTo(const OutsideEnd& c, std::ostream* out) { *out << c.name; }

class EndedFromOutside : public Practice, public ::testing::WithParamInterface<OutsideEnd> {};

TEST_P(EndedFromOutside, endsTheRunWithEveryWindow) {
    const OutsideEnd& c = GetParam();
    Click(sf->Command1);
    Click(sf->Command3);  // 成绩 open too
    ASSERT_NE(program->Results(), nullptr);
    HWND practice = sf->hwnd();
    HWND results = program->Results()->hwnd();
    SendMessageW(c.toOwner ? program->Owner() : practice, c.message, c.wParam, 0);
    EXPECT_TRUE(program->Ended());
    EXPECT_FALSE(IsWindow(practice));
    EXPECT_FALSE(IsWindow(results));
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop ends";
    EXPECT_EQ(quit.wParam, 0u) << "with status 0";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, EndedFromOutside,
    ::testing::Values(OutsideEnd{"CloseToTheHiddenOwner", true, WM_CLOSE, 0},
                      OutsideEnd{"EndSessionToTheHiddenOwner", true, WM_ENDSESSION, TRUE},
                      OutsideEnd{"EndSessionToAWindow", false, WM_ENDSESSION, TRUE}),
    [](const ::testing::TestParamInfo<OutsideEnd>& info) { return std::string(info.param.name); });

TEST_F(Practice, aSessionThatGoesOnAfterAllEndsNothing) {
    EXPECT_NE(SendMessageW(sf->hwnd(), WM_QUERYENDSESSION, 0, 0), 0) << "the program lets the session end";
    SendMessageW(sf->hwnd(), WM_ENDSESSION, FALSE, 0);
    SendMessageW(program->Owner(), WM_ENDSESSION, FALSE, 0);
    Settle(*program, 30);
    EXPECT_FALSE(program->Ended());
    EXPECT_EQ(program->Practice(), sf);
}

// Puts text on the clipboard and pastes it into the box.
void Paste(HWND box, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, target);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SendMessageW(box, WM_PASTE, 0, 0);
}

// An edit control takes 30,000 characters unless told otherwise. (Wine's
// edit control needs time that grows with the square of the length: 100,000
// characters take seconds, so a megabyte cannot be pasted here in a test's
// time; the limit itself is read back in the frame tests.)
TEST_F(Practice, aPasteLongerThanTheSystemsDefaultLimitIsTakenWhole) {
    Click(sf->Command1);  // 9 + 4
    const std::wstring pasted = L"13a" + std::wstring(40'000, L'7');
    Paste(sf->Text3, pasted);
    EXPECT_EQ(GetWindowTextLengthW(sf->Text3), static_cast<int>(pasted.size()));
    Click(sf->Command2);
    EXPECT_EQ(sf->Text(ViewText::Feedback), std::string(kPraise)) << "judged by the leading number";
}

TEST_F(Practice, quitWithNoProblemSetEndsTheProgram) {
    Click(sf->Command3);
    EXPECT_TRUE(program->Ended());
    EXPECT_EQ(program->Practice(), nullptr);
}

TEST_F(Practice, quitOpensTheResultsOverTheWindowAndAgainWritesAFurtherReport) {
    Click(sf->Command1);
    Click(sf->Command3);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(GetActiveWindow(), results->hwnd());
    EXPECT_EQ(program->Practice(), sf);
    EXPECT_EQ(results->WrittenLines().size(), 8u);

    SetActiveWindow(sf->hwnd());
    Settle(*program, 30);
    Click(sf->Command1);
    Click(sf->Command3);
    EXPECT_EQ(program->Results(), results);
    EXPECT_EQ(results->WrittenLines().size(), 16u);
    EXPECT_EQ(Narrow(results->WrittenLines()[8]), BuildReport(program->state.cz, program->state.c1).lines[0]);
}

TEST_F(Practice, quitBringsBackAMinimizedResultsWindow) {
    Click(sf->Command1);
    Click(sf->Command3);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    ShowWindow(results->hwnd(), SW_MINIMIZE);
    SetActiveWindow(sf->hwnd());
    Settle(*program, 30);
    const std::size_t before = results->WrittenLines().size();
    Click(sf->Command3);
    EXPECT_FALSE(IsIconic(results->hwnd()));
    EXPECT_EQ(GetActiveWindow(), results->hwnd());
    EXPECT_GT(results->WrittenLines().size(), before);
}

}  // namespace
}  // namespace jiajian::win32
