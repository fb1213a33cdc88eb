// What a screen reader gets from the Windows face, control by control: each
// window and control read through oleacc (AccessibleObjectFromWindow, as
// Narrator's and NVDA's MSAA side read them) and the WinEvents it listens
// to, taken with SetWinEventHook. The windows are the real ones, built in
// this process with scripted problems; reader.cpp reads the real program
// from a process of its own through a whole run.

#include "about_window.h"
#include "msaa.h"
#include "practice_window.h"
#include "program.h"
#include "results_window.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jiajian::win32 {
namespace {

// The value of the random sequence that the drill turns into n.
float DrawOf(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }
constexpr float kPlus = 0.1f;
constexpr float kMinus = 0.9f;

using msaa::kLiveRegionChanged;

// Wine's proxy knows edit controls but reports buttons and labels as plain
// client objects; Windows' proxy reports them as push buttons and static text.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

using msaa::Accessible;
using msaa::Read;

// The WinEvents of this process, as an out-of-context hook receives them.
using msaa::Event;
std::vector<Event>* g_events = nullptr;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (g_events) g_events->push_back({event, hwnd, object, child});
}

class ScreenReader : public ::testing::Test {
protected:
    // 9 + 4, 20 - 0, 5 + 2, 3 + 3.
    std::unique_ptr<Program> program = std::make_unique<Program>(std::make_unique<ScriptedRandom>(std::vector<float>{
        DrawOf(9), DrawOf(4), kPlus, DrawOf(20), DrawOf(0), kMinus, DrawOf(5), DrawOf(2), kPlus, DrawOf(3),
        DrawOf(3), kPlus}));
    std::vector<Event> events;
    HWINEVENTHOOK hook = nullptr;

    void SetUp() override {
        g_events = &events;
        hook = SetWinEventHook(EVENT_MIN, 0x7FFFFFFF, nullptr, &Heard, GetCurrentProcessId(), 0,
                               WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
    }
    void TearDown() override {
        UnhookWinEvent(hook);
        g_events = nullptr;
    }

    // Handles the messages (and the hook's events) waiting, for a short while.
    void Settle(DWORD milliseconds = 150) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            program->ProcessPending();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    void Press(HWND button) {
        SendMessageW(button, BM_CLICK, 0, 0);
        Settle();
    }
    // The events of that kind heard for that window's client object.
    int Count(DWORD event, HWND hwnd) const {
        int count = 0;
        for (const Event& e : events) {
            if (e.event == event && e.hwnd == hwnd && e.object == OBJID_CLIENT && e.child == CHILDID_SELF) ++count;
        }
        return count;
    }
    SF& Practice() {
        SF& sf = program->OpenPractice();
        Settle();
        return sf;
    }
};

// Windows ---------------------------------------------------------------

struct WindowCase {
    const char* window;
    std::wstring caption;
    long role;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.window; }

class AccessibleWindows : public ScreenReader, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AccessibleWindows, isNamedByItsCaptionWithItsRole) {
    const WindowCase& c = GetParam();
    HWND hwnd = nullptr;
    const std::string which = c.window;
    if (which == "about") hwnd = program->OpenAbout().hwnd();
    if (which == "SF") hwnd = program->OpenPractice().hwnd();
    if (which == "cj") {
        program->state.cz = Value::Int16(1);
        program->state.c1 = 1;
        hwnd = program->OpenResults().hwnd();
    }
    Settle();
    const Accessible read = Read(hwnd);
    ASSERT_EQ(read.found, S_OK);
    EXPECT_EQ(read.name, c.caption);
    EXPECT_EQ(read.role, c.role);
}

INSTANTIATE_TEST_SUITE_P(, AccessibleWindows,
                         ::testing::Values(WindowCase{"about", L"关于", ROLE_SYSTEM_DIALOG},
                                           WindowCase{"SF", L"一百以内加减法练习", ROLE_SYSTEM_CLIENT},
                                           WindowCase{"cj", L"成绩", ROLE_SYSTEM_DIALOG}),
                         [](const auto& info) { return std::string(info.param.window); });

// Controls --------------------------------------------------------------

enum class Role { Button, Text, Label };

struct ControlCase {
    const char* window;
    const char* control;
    std::wstring name;
    Role role;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.window << "." << c.control; }

long Expected(Role role) {
    switch (role) {
    case Role::Text: return ROLE_SYSTEM_TEXT;
    case Role::Button: return UnderWine() ? ROLE_SYSTEM_CLIENT : ROLE_SYSTEM_PUSHBUTTON;
    case Role::Label: return UnderWine() ? ROLE_SYSTEM_CLIENT : ROLE_SYSTEM_STATICTEXT;
    }
    return 0;
}

class AccessibleControls : public ScreenReader, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(AccessibleControls, isNamedAsTheScreenShowsIt) {
    const ControlCase& c = GetParam();
    const std::string window = c.window;
    FormWindow* form = nullptr;
    if (window == "about") form = &program->OpenAbout();
    if (window == "SF") form = &program->OpenPractice();
    Settle();
    ASSERT_NE(form, nullptr);
    const forms::Kind kind = c.role == Role::Button ? forms::Kind::Button
                             : c.role == Role::Text ? forms::Kind::TextBox
                                                    : forms::Kind::Label;
    HWND control = form->Control(c.control, kind);
    const Accessible read = Read(control);
    ASSERT_EQ(read.found, S_OK);
    EXPECT_EQ(read.name, c.name);
    EXPECT_EQ(read.role, Expected(c.role));
    EXPECT_FALSE(read.state & STATE_SYSTEM_INVISIBLE);
    EXPECT_FALSE(read.state & STATE_SYSTEM_UNAVAILABLE);
    if (c.role != Role::Label) {
        EXPECT_TRUE(read.state & STATE_SYSTEM_FOCUSABLE);
    }
    if (GetFocus() == control) {
        EXPECT_TRUE(read.state & STATE_SYSTEM_FOCUSED);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , AccessibleControls,
    ::testing::Values(ControlCase{"SF", "Text1", L"第一个数", Role::Text},
                      ControlCase{"SF", "Text2", L"第二个数", Role::Text},
                      ControlCase{"SF", "Text3", L"答案", Role::Text},
                      ControlCase{"SF", "Command1", L"出题", Role::Button},
                      ControlCase{"SF", "Command2", L"确定", Role::Button},
                      ControlCase{"SF", "Command3", L"退出", Role::Button},
                      ControlCase{"SF", "Label6", L"二十以内加减法练习", Role::Label},
                      ControlCase{"SF", "Label1", L"+", Role::Label},
                      ControlCase{"about", "Command1", L"继续", Role::Button},
                      ControlCase{"about", "Label6", L"二十以内加减法练习", Role::Label},
                      ControlCase{"about", "Label1", L"作者：", Role::Label}),
    [](const auto& info) { return std::string(info.param.window) + "_" + info.param.control; });

TEST_F(ScreenReader, everyCreditLineOfAboutIsReadAsItsText) {
    about& window = program->OpenAbout();
    Settle();
    for (HWND label : {window.Label1, window.Label2, window.Label3, window.Label4, window.Label5, window.Label6}) {
        const int length = GetWindowTextLengthW(label);
        std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
        shown.resize(static_cast<std::size_t>(GetWindowTextW(label, shown.data(), length + 1)));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(Read(label).name, shown);
    }
}

// The problem -----------------------------------------------------------

TEST_F(ScreenReader, theAnswerBoxWhereTheFocusLandsCarriesTheProblemAsShown) {
    SF& sf = Practice();
    EXPECT_EQ(Read(sf.Text3).description, L"");  // no problem yet

    Press(sf.Command1);
    ASSERT_EQ(GetFocus(), sf.Text3);
    EXPECT_GE(Count(EVENT_OBJECT_FOCUS, sf.Text3), 1);
    Accessible read = Read(sf.Text3);
    EXPECT_EQ(read.name, L"答案");
    EXPECT_EQ(read.description, L"第 1题 9 + 4 =");
    EXPECT_TRUE(read.state & STATE_SYSTEM_FOCUSED);

    Press(sf.Command1);
    EXPECT_EQ(Read(sf.Text3).description, L"第 2题 20 - 0 =");
    // The numbers' boxes are not described: the problem is heard once.
    EXPECT_EQ(Read(sf.Text1).description, L"");
}

// The verdict -----------------------------------------------------------

struct VerdictCase {
    const char* name;
    const wchar_t* answer;
    std::wstring verdict;
    bool focusBack;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class AccessibleVerdicts : public ScreenReader, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(AccessibleVerdicts, isAnnouncedOnceWhenGivenAndReadAsTheLabelsName) {
    const VerdictCase& c = GetParam();
    SF& sf = Practice();
    Press(sf.Command1);  // 9 + 4
    SetWindowTextW(sf.Text3, c.answer);
    SetFocus(sf.Command2);
    Settle();
    events.clear();
    Press(sf.Command2);
    EXPECT_EQ(Read(sf.Label7).name, c.verdict);
    EXPECT_EQ(Count(EVENT_OBJECT_NAMECHANGE, sf.Label7), 1);
    EXPECT_EQ(Count(kLiveRegionChanged, sf.Label7), 1);
    if (c.focusBack) {
        // Back in the emptied answer box, described by the verdict, then
        // the problem it still carries.
        EXPECT_EQ(Count(EVENT_OBJECT_FOCUS, sf.Text3), 1);
        const Accessible box = Read(sf.Text3);
        EXPECT_EQ(box.value, L"");
        EXPECT_TRUE(box.state & STATE_SYSTEM_FOCUSED);
        EXPECT_EQ(box.description, c.verdict + L" 第 1题 9 + 4 =");
    } else {
        EXPECT_EQ(Count(EVENT_OBJECT_FOCUS, sf.Text3), 0);
    }

    // The same verdict again is heard again.
    SetWindowTextW(sf.Text3, c.answer);
    SetFocus(sf.Command2);
    Settle();
    events.clear();
    Press(sf.Command2);
    EXPECT_EQ(Count(EVENT_OBJECT_NAMECHANGE, sf.Label7), 1);
    EXPECT_EQ(Count(kLiveRegionChanged, sf.Label7), 1);
}

INSTANTIATE_TEST_SUITE_P(, AccessibleVerdicts,
                         ::testing::Values(VerdictCase{"right", L"13", L"您真棒!请继续出题", false},
                                           VerdictCase{"wrong", L"12", L"没关系,请再试试!", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenReader, aNewProblemClearingTheVerdictAnnouncesNothingThere) {
    SF& sf = Practice();
    Press(sf.Command1);
    SetWindowTextW(sf.Text3, L"13");
    Press(sf.Command2);
    events.clear();
    Press(sf.Command1);
    EXPECT_EQ(Read(sf.Label7).name, L"");
    EXPECT_EQ(Count(EVENT_OBJECT_NAMECHANGE, sf.Label7), 0);
    EXPECT_EQ(Count(kLiveRegionChanged, sf.Label7), 0);
}

// The report ------------------------------------------------------------

// As the report is read out: the heading, the four counts and the rating,
// without the row of hyphens under the heading (written on the window, but
// sixteen hyphens when spoken) and without the empty lines.
const std::vector<std::wstring> kOneRightOfOne = {L"您的成绩为:", L"总计:  1", L"正确:  1",
                                                  L"错误:  0",   L"得分:  100", L"祝贺您得了满分!"};

std::vector<std::wstring> Lines(HWND box) {
    std::vector<std::wstring> lines;
    const auto count = SendMessageW(box, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(256, L'\0');
        *reinterpret_cast<WORD*>(line.data()) = static_cast<WORD>(line.size());
        const auto copied = SendMessageW(box, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(static_cast<std::size_t>(copied));
        lines.push_back(line);
    }
    return lines;
}

class AccessibleReport : public ScreenReader {
protected:
    cj& OpenAfterOneRight() {
        SF& sf = Practice();
        Press(sf.Command1);  // 9 + 4
        SetWindowTextW(sf.Text3, L"13");
        Press(sf.Command2);
        events.clear();
        Press(sf.Command3);
        cj* results = program->Results();
        EXPECT_NE(results, nullptr);
        return *results;
    }
};

TEST_F(AccessibleReport, isReadableTextWhereTheLinesAreDrawn) {
    cj& results = OpenAfterOneRight();
    const Accessible read = Read(results.Report);
    ASSERT_EQ(read.found, S_OK);
    EXPECT_EQ(read.role, ROLE_SYSTEM_TEXT);
    EXPECT_TRUE(read.state & STATE_SYSTEM_READONLY);
    EXPECT_FALSE(read.state & STATE_SYSTEM_INVISIBLE);
    std::wstring all;
    for (const std::wstring& line : kOneRightOfOne) all += line + L"\r\n";
    EXPECT_EQ(read.value, all);
    // Line by line, as a reader's review commands read an edit box.
    std::vector<std::wstring> lines = Lines(results.Report);
    ASSERT_GE(lines.size(), kOneRightOfOne.size());
    lines.resize(kOneRightOfOne.size());
    EXPECT_EQ(lines, kOneRightOfOne);

    // Its place is the lines' rectangle from the client area's corner.
    POINT corner{0, 0};
    ClientToScreen(results.hwnd(), &corner);
    EXPECT_EQ(read.location.left, corner.x);
    EXPECT_EQ(read.location.top, corner.y);
    HDC dc = GetDC(results.hwnd());
    HGDIOBJ old = SelectObject(dc, results.DefaultFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(results.hwnd(), dc);
    EXPECT_EQ(read.location.bottom - read.location.top, 8 * metrics.tmHeight);
    RECT client{};
    GetClientRect(results.hwnd(), &client);
    EXPECT_EQ(read.location.right - read.location.left, client.right);

    // The rating is read after it, as the label shows it.
    EXPECT_EQ(Read(results.Label1).name, L"祝贺您得了满分!");
    // The box draws nothing and takes no click: the mouse reaches the window.
    POINT onLines{corner.x + 20, corner.y + metrics.tmHeight / 2};
    EXPECT_EQ(WindowFromPoint(onLines), results.hwnd());
}

TEST_F(AccessibleReport, eachReportWrittenIsAnnounced) {
    cj& results = OpenAfterOneRight();
    EXPECT_EQ(Count(EVENT_OBJECT_VALUECHANGE, results.Report), 1);
    events.clear();
    SendMessageW(results.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    Settle();
    EXPECT_EQ(Count(EVENT_OBJECT_VALUECHANGE, results.Report), 1);
    std::vector<std::wstring> twice = kOneRightOfOne;
    twice.insert(twice.end(), kOneRightOfOne.begin(), kOneRightOfOne.end());
    std::vector<std::wstring> lines = Lines(results.Report);
    ASSERT_GE(lines.size(), twice.size());
    lines.resize(twice.size());
    EXPECT_EQ(lines, twice);
}

}  // namespace
}  // namespace jiajian::win32
