// What a pupil meets when the windows change places: the focus coming back
// where it was, a window the program opens again put on top, the keyboard
// cues as the dialog manager gives them, the boxes' limit, and the sky
// scaled with the dpi.

#include "images.h"
#include "practice_window.h"
#include "results_window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jiajian::win32 {
namespace {

using namespace testing;

class Activation : public ::testing::Test {
protected:
    std::unique_ptr<Program> program = ScriptedProgram({DrawOf(9), DrawOf(4), 0.1f, DrawOf(3), DrawOf(2), 0.1f});
    SF* sf = nullptr;

    void SetUp() override {
        sf = &program->OpenPractice();
        Settle(*program);
        SendMessageW(sf->Command1, BM_CLICK, 0, 0);  // a problem, so 退出 opens 成绩
        Settle(*program, 30);
    }
    // Whether `upper` lies above `lower` in the Win32 z-order.
    static bool Above(HWND upper, HWND lower) {
        for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
            if (below == lower) return true;
        }
        return false;
    }
};

// A window of another program's kind, for the pupil to click away to.
class ForeignWindow {
public:
    ForeignWindow() {
        hwnd = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 500, 200,
                               100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~ForeignWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

TEST_F(Activation, theFocusComesBackToTheControlItWasInWhenTheWindowIsActiveAgain) {
    struct Case {
        const char* name;
        HWND SF::*control;
        bool leaveForResults;  // else for another program's window
    };
    const Case cases[] = {
        {"the answer box, left for 成绩 and back by 继续做题", &SF::Text3, true},
        {"the answer box, left for another window", &SF::Text3, false},
        {"确定, left for another window", &SF::Command2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = sf->*c.control;
        SetFocus(control);
        Settle(*program, 30);
        ASSERT_EQ(GetFocus(), control);
        if (c.leaveForResults) {
            // What 退出 does, without the click that would move the focus to it.
            program->OpenResults();
            Settle(*program);
            ASSERT_NE(program->Results(), nullptr);
            ASSERT_EQ(GetActiveWindow(), program->Results()->hwnd());
            SendMessageW(program->Results()->Command1, BM_CLICK, 0, 0);  // 继续做题
            Settle(*program);
        } else {
            ForeignWindow other;
            SetActiveWindow(other.hwnd);
            Settle(*program);
            ASSERT_EQ(GetActiveWindow(), other.hwnd);
            SetActiveWindow(sf->hwnd());
            Settle(*program);
        }
        EXPECT_EQ(GetActiveWindow(), sf->hwnd());
        EXPECT_EQ(GetFocus(), control) << "the focus is in " << static_cast<const void*>(GetFocus());
    }
}

TEST_F(Activation, quitWithTheResultsOpenBeneathPutsThemOnTopAgain) {
    SendMessageW(sf->Command3, BM_CLICK, 0, 0);
    Settle(*program);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(Above(results->hwnd(), sf->hwnd())) << "成绩 opened beneath the practice window";
    // The pupil brings the practice window back over 成绩 (as the taskbar
    // does) and presses 退出 again.
    SetWindowPos(sf->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(sf->hwnd());
    Settle(*program);
    ASSERT_TRUE(Above(sf->hwnd(), results->hwnd()));
    const std::size_t before = results->WrittenLines().size();
    SendMessageW(sf->Command3, BM_CLICK, 0, 0);
    Settle(*program);
    EXPECT_GT(results->WrittenLines().size(), before) << "no further report";
    EXPECT_EQ(GetActiveWindow(), results->hwnd());
    EXPECT_TRUE(Above(results->hwnd(), sf->hwnd())) << "the further report is written beneath the practice window";
}

// The cues a window was told to show or hide, as the system keeps them: every
// WM_CHANGEUISTATE that reaches the window, folded as DefWindowProc folds it.
// (Wine keeps no such state, so WM_QUERYUISTATE answers 0 there whatever was
// sent; where the system keeps it, its answer must agree.)
class CueRecorder {
public:
    // window: the window whose cues are folded; every form window's
    // messages are kept in Heard().
    explicit CueRecorder(HWND window) : m_window(window) {
        s_current = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &CueRecorder::Hook, nullptr, GetCurrentThreadId());
    }
    ~CueRecorder() {
        UnhookWindowsHookEx(m_hook);
        s_current = nullptr;
    }
    const std::vector<CWPSTRUCT>& Heard() const { return m_heard; }
    LRESULT Hidden() const { return m_hidden; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && s_current && message->message == WM_CHANGEUISTATE) {
            s_current->m_heard.push_back(*message);
            if (message->hwnd == s_current->m_window) {
                const WORD flags = HIWORD(message->wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
                if (LOWORD(message->wParam) == UIS_SET) s_current->m_hidden |= flags;
                if (LOWORD(message->wParam) == UIS_CLEAR) s_current->m_hidden &= ~flags;
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline CueRecorder* s_current = nullptr;
    HWND m_window;
    HHOOK m_hook = nullptr;
    std::vector<CWPSTRUCT> m_heard;
    LRESULT m_hidden = 0;
};

// Whether the system keeps the cues' state (Windows does, Wine does not).
bool SystemKeepsCueState(HWND window) {
    const LRESULT before = SendMessageW(window, WM_QUERYUISTATE, 0, 0);
    SendMessageW(window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    const bool kept = (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
    if (!(before & UISF_HIDEFOCUS)) SendMessageW(window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return kept;
}

TEST_F(Activation, keyboardCuesHideAfterAMouseClickAndShowFromTheFirstTabArrowOrAlt) {
    constexpr LRESULT kHidden = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    struct Step {
        const char* name;
        void (*act)(SF&);
        LRESULT expected;
    };
    const Step steps[] = {
        {"a click on 出题", [](SF& w) { PostClick(w.Command1); }, kHidden},
        {"Tab", [](SF& w) { PostKeyDown(GetFocus() ? GetFocus() : w.Text1, VK_TAB); }, 0},
        {"a click in the answer box", [](SF& w) { PostClick(w.Text3); }, kHidden},
        {"the right arrow", [](SF& w) { PostKeyDown(w.Text3, VK_RIGHT); }, 0},
        {"a click on 确定", [](SF& w) { PostClick(w.Command2); }, kHidden},
        {"Alt", [](SF& w) { PostMessageW(w.Command2, WM_SYSKEYDOWN, VK_MENU, LPARAM{1} << 29); }, 0},
        {"a click on 出题 again", [](SF& w) { PostClick(w.Command1); }, kHidden},
        {"Shift+Tab", [](SF& w) { WithShift([&] { PostKeyDown(w.Command1, VK_TAB); }); }, 0},
    };
    const bool kept = SystemKeepsCueState(sf->hwnd());
    CueRecorder cues(sf->hwnd());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*sf);
        Settle(*program, 30);
        EXPECT_FALSE(cues.Heard().empty());
        EXPECT_EQ(cues.Hidden(), step.expected);
        if (kept) {
            for (HWND control : {sf->Command1, sf->Command2, sf->Text3}) {
                EXPECT_EQ(SendMessageW(control, WM_QUERYUISTATE, 0, 0) & kHidden, step.expected);
            }
        }
    }
}

TEST_F(Activation, aWindowThatOpensTakesItsCuesFromTheLastInputAsADialogDoes) {
    CueRecorder cues(nullptr);
    cj& results = program->OpenResults();
    Settle(*program);
    const auto& heard = cues.Heard();
    const auto initialize = std::find_if(heard.begin(), heard.end(), [&](const CWPSTRUCT& m) {
        return m.hwnd == results.hwnd() && m.wParam == MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL);
    });
    EXPECT_NE(initialize, heard.end()) << "成绩 opened without asking for the cues of the last input";
}

TEST_F(Activation, eachBoxTakesExactlyAMebibyteOfCharacters) {
    // The limit the pupil meets: 1,048,576 characters, neither fewer nor the
    // system's maximum.
    constexpr LRESULT kLimit = 1'048'576;
    for (HWND box : {sf->Text1, sf->Text2, sf->Text3}) EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), kLimit);
}

TEST_F(Activation, theSkyOfTheResultsIsScaledWithTheDpi) {
    constexpr int kDpi = 144;
    SendMessageW(sf->Command3, BM_CLICK, 0, 0);
    Settle(*program);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    RECT suggested{};
    GetWindowRect(results->hwnd(), &suggested);
    SendMessageW(results->hwnd(), WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi), reinterpret_cast<LPARAM>(&suggested));
    // Larger than the scaled picture, so the grey shows beyond it.
    const int width = kSky.width * kDpi / forms::kDesignDpi;
    const int height = kSky.height * kDpi / forms::kDesignDpi;
    SetWindowPos(results->hwnd(), nullptr, 0, 0, width + 60, height + 80, SWP_NOMOVE | SWP_NOZORDER);
    Settle(*program);
    const Picture shot = Capture(*program, results->hwnd());
    ASSERT_GT(shot.width, width);
    ASSERT_GT(shot.height, height);
    const std::uint32_t grey = Packed(forms::Results().background);
    auto skyNear = [](int x, int y) {
        // The picture's pixel under a screen pixel, or one next to it (the
        // stretch may round either way).
        std::vector<std::uint32_t> colours;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = std::clamp(x * forms::kDesignDpi / kDpi + dx, 0, kSky.width - 1);
                const int sy = std::clamp(y * forms::kDesignDpi / kDpi + dy, 0, kSky.height - 1);
                colours.push_back(kSky.palette[kSky.pixels[sy * kSky.width + sx]]);
            }
        }
        return colours;
    };
    // Points beyond the unscaled picture and clear of the controls.
    for (const POINT p : {POINT{width - 20, 20}, POINT{700, 120}, POINT{30, height - 10}, POINT{width - 5, height - 5},
                          POINT{800, 650}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::uint32_t got = shot.at(p.x, p.y);
        EXPECT_NE(got, grey) << "the grey shows where the scaled sky should be";
        const std::vector<std::uint32_t> around = skyNear(p.x, p.y);
        EXPECT_NE(std::find(around.begin(), around.end(), got), around.end()) << std::hex << got;
    }
    EXPECT_EQ(shot.at(width + 10, 10), grey);
    EXPECT_EQ(shot.at(10, height + 10), grey);
}

}  // namespace
}  // namespace jiajian::win32
