// The about window: off the taskbar and fixed in place, and the start of a
// run: 继续 opens the practice window without the program ending between,
// its close box ends the program.

#include "about_window.h"
#include "practice_window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace jiajian::win32 {
namespace {

using namespace testing;

class About : public ::testing::Test {
protected:
    std::unique_ptr<Program> program = ScriptedProgram();
    about* window = nullptr;
    void SetUp() override {
        window = &program->OpenAbout();
        Settle(*program);
    }
};

TEST_F(About, hasNoTaskbarButtonYetAnOrdinaryCaption) {
    HWND owner = GetWindow(window->hwnd(), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(owner));
    const LONG_PTR exStyle = GetWindowLongPtrW(window->hwnd(), GWL_EXSTYLE);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);
}

TEST_F(About, hasNoMoveInItsWindowMenu) {
    HMENU menu = GetSystemMenu(window->hwnd(), FALSE);
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    // Dragging the caption asks for the same SC_MOVE, which the window
    // refuses; under Wine a window manager's move never asks, so that part
    // is not shown here.
}

TEST_F(About, goOnOpensThePracticeWindowAndClosesThisOneWithoutEndingTheProgram) {
    SendMessageW(window->Command1, BM_CLICK, 0, 0);
    Settle(*program);
    EXPECT_EQ(program->About(), nullptr);
    ASSERT_NE(program->Practice(), nullptr);
    EXPECT_FALSE(program->Ended());
    EXPECT_EQ(GetActiveWindow(), program->Practice()->hwnd());
    EXPECT_EQ(GetFocus(), program->Practice()->Text1);
}

TEST_F(About, spaceOnTheFocusedGoOnGoesOn) {
    ASSERT_EQ(GetFocus(), window->Command1);
    PostKeyDown(window->Command1, VK_SPACE);
    PostKeyUp(window->Command1, VK_SPACE);
    EXPECT_TRUE(PumpUntil(*program, [&] { return program->Practice() != nullptr; }));
    EXPECT_EQ(program->About(), nullptr);
}

TEST_F(About, aDoubleClickOnGoOnLeavesThePracticeWindowOpen) {
    WaitOutTheGuard();
    PostClick(window->Command1);
    ASSERT_TRUE(PumpUntil(*program, [&] { return program->Practice() != nullptr; }));
    // The second click lands on 退出, which lies where 继续 was.
    PostClick(program->Practice()->Command3);
    Settle(*program, 50);
    EXPECT_FALSE(program->Ended());
    EXPECT_NE(program->Practice(), nullptr);
}

TEST_F(About, itsCloseBoxEndsTheProgram) {
    WaitOutTheGuard();  // no close request is taken at once
    SendMessageW(window->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(*program);
    EXPECT_TRUE(program->Ended());
    EXPECT_EQ(program->About(), nullptr);
}

}  // namespace
}  // namespace jiajian::win32
