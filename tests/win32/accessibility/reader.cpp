// A screen reader's view of the real jiajian.exe, from a process of its own
// as Narrator and NVDA read it: the windows and controls through oleacc
// (AccessibleObjectFromWindow, marshalled across the processes) and the
// WinEvents of the program's process, taken with an out-of-context
// SetWinEventHook. The run is driven with the messages a click and typing
// send (BM_CLICK, WM_SETTEXT): about → 继续 → 出题 → a wrong answer → the
// right one → 退出 → the report → 退出 again (a further report) → 退出 in cj.
//
//   reader.exe PATH\jiajian.exe
//
// Prints one line per check that failed and exits 1 then; 0 when every
// check held. Ends the program it started (by its process handle) if the
// run did not end it.

#include "forms.h"
#include "msaa.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using msaa::kLiveRegionChanged;
// Bounds both the polling in WaitFor and the final wait for the program to exit.
constexpr DWORD kWaitMs = 5000;

// Raised by Check alone; wmain turns it into the closing line and the exit code.
int g_failures = 0;

// Converts in two calls, the first to measure and the second to fill. Passing the length
// explicitly keeps a terminator out of the count. Empty text returns early because
// WideCharToMultiByte treats a length of 0 as an error.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A failed check is counted and the run goes on; where later steps depend on the result, Run tests
// it again and returns.
void Check(bool held, const std::string& what) {
    if (held) return;
    ++g_failures;
    Say("FAILED: " + what);
}

void CheckEqual(const std::wstring& seen, const std::wstring& wanted, const std::string& what) {
    Check(seen == wanted, what + ": read \"" + Narrow(seen) + "\", want \"" + Narrow(wanted) + "\"");
}

void CheckEqual(long seen, long wanted, const std::string& what) {
    Check(seen == wanted, what + ": read " + std::to_string(seen) + ", want " + std::to_string(wanted));
}

using msaa::Event;
// Filled by Heard on the same thread that reads it, while Listen pumps messages, so it needs no
// lock. Run clears it before an action whose events it wants to count.
std::vector<Event> g_events;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    g_events.push_back({event, hwnd, object, child});
}

// Hands the hook its events for a while.
void Listen(DWORD milliseconds) {
    // The unsigned subtraction gives the right elapsed time even when the tick count wraps around
    // to 0.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        // Out-of-context events reach the callback only while the thread that set the hook
        // retrieves messages. A plain Sleep here would leave g_events empty.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Sleeps until a message comes or 10 ms pass, so the loop neither spins nor overruns its
        // time by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int Count(DWORD event, HWND hwnd) {
    int count = 0;
    for (const Event& e : g_events) {
        // Counts events of the control itself; those for other objects of the same window, such as
        // its caret, are left out.
        if (e.event == event && e.hwnd == hwnd && e.object == OBJID_CLIENT && e.child == CHILDID_SELF) ++count;
    }
    return count;
}

// Tests the condition before listening, so one that already holds costs no wait. Most callers
// ignore a timeout here and let the check that follows report it.
bool WaitFor(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > kWaitMs) return false;
        Listen(20);
    }
    return true;
}

using msaa::Accessible;
using msaa::Read;

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT is sent directly because GetWindowText does not fetch the text of a control in
    // another process. The buffer has one place more than the length for the terminator, and the
    // returned count, which excludes it, trims the string.
    const auto length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// The program's top-level window of that class.
HWND WindowOf(DWORD process, const wchar_t* windowClass) {
    // Passing the last window found as the starting point continues the search behind it, so
    // windows of the same class in other processes are stepped over.
    for (HWND hwnd = FindWindowExW(nullptr, nullptr, windowClass, nullptr); hwnd;
         hwnd = FindWindowExW(nullptr, hwnd, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == process && IsWindowVisible(hwnd)) return hwnd;
    }
    return nullptr;
}

// The lambda stores each attempt in found, which is therefore still nullptr if the time runs out.
HWND AwaitWindow(DWORD process, const wchar_t* windowClass) {
    HWND found = nullptr;
    WaitFor([&] { return (found = WindowOf(process, windowClass)) != nullptr; });
    return found;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The child of that class showing that text; nullptr when there is none.
HWND ChildShowing(HWND window, const wchar_t* windowClass, const std::wstring& text) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Window class names are case-insensitive, hence the comparison that ignores case. The
        // text must match exactly.
        if (lstrcmpiW(ClassOf(child).c_str(), windowClass) == 0 && TextOf(child) == text) return child;
    }
    return nullptr;
}

// The edit boxes of the window in z-order (SF: first number, second, answer).
std::vector<HWND> Boxes(HWND window) {
    std::vector<HWND> boxes;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0) boxes.push_back(child);
    }
    return boxes;
}

// The label of that row of the practice window's table, found at its place.
HWND LabelOf(HWND window, std::string_view name) {
    // The sign can be + or -, so its label can't be looked up by text as the others are; its place
    // in the form table identifies it instead.
    int x = -1, y = -1;
    for (const jiajian::forms::Control& row : jiajian::forms::Practice().controls) {
        if (row.name != name) continue;
        const jiajian::forms::PixelRect p = jiajian::forms::ToPixels(row.rect);
        x = p.x;
        y = p.y;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        // Turns the screen rectangle, taken as two points, into the window's client coordinates,
        // so that it can be compared with the table's pixels.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && r.left == x && r.top == y) return child;
    }
    return nullptr;
}

// SendMessageW returns after the program has handled the click; the listening that follows lets
// the events it raised arrive. A missing button counts as a failure but does not stop the run.
void Click(HWND button) {
    Check(button != nullptr, "a button to press");
    if (button) SendMessageW(button, BM_CLICK, 0, 0);
    Listen(200);
}

void Type(HWND box, const std::wstring& text) { SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// Splits at CR LF. Empty lines in the middle are kept, so they would show up in a comparison,
// while a final line break adds no line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Walks through the windows in the order a user meets them, each step relying on the state the
// last one left. It returns early when something later steps need is absent; wmain then ends the
// program if it is still running.
void Run(DWORD process) {
    // about: a dialog named by its caption; its heading and credits readable.
    HWND about = AwaitWindow(process, L"about");
    Check(about != nullptr, "the about window opens");
    if (!about) return;
    Accessible read = Read(about);
    Check(read.found == S_OK, "about can be read");
    CheckEqual(read.name, L"关于", "about's name");
    CheckEqual(read.role, ROLE_SYSTEM_DIALOG, "about's role");
    for (const wchar_t* line : {L"二十以内加减法练习", L"作者："}) {
        HWND label = ChildShowing(about, L"Static", line);
        Check(label != nullptr, "about shows " + Narrow(line));
        if (label) CheckEqual(Read(label).name, line, "about's label");
    }
    // A missing button is not reported here, since Click does that for nullptr.
    HWND goOn = ChildShowing(about, L"Button", L"继续");
    if (goOn) CheckEqual(Read(goOn).name, L"继续", "about's button");
    Click(goOn);

    // SF: the problem after 出题 in the answer box, where the focus lands.
    HWND sf = AwaitWindow(process, L"SF");
    Check(sf != nullptr, "the practice window opens");
    if (!sf) return;
    read = Read(sf);
    CheckEqual(read.name, L"一百以内加减法练习", "SF's name");
    const std::vector<HWND> boxes = Boxes(sf);
    Check(boxes.size() == 3, "SF has three text boxes");
    if (boxes.size() != 3) return;
    // Relies on the z-order that Boxes returns; the three name checks below confirm that the boxes
    // are the expected ones.
    HWND first = boxes[0], second = boxes[1], answer = boxes[2];
    CheckEqual(Read(first).name, L"第一个数", "the first number's box");
    CheckEqual(Read(second).name, L"第二个数", "the second number's box");
    CheckEqual(Read(answer).name, L"答案", "the answer box");
    CheckEqual(Read(answer).description, L"", "the answer box before 出题");
    HWND sign = LabelOf(sf, "Label1");
    HWND feedback = nullptr;
    HWND problemNumber = nullptr;
    // Drops the events of opening the window, which could include a focus event for the answer box
    // and spoil the count of one.
    g_events.clear();
    Click(ChildShowing(sf, L"Button", L"出题"));
    WaitFor([&] { return Count(EVENT_OBJECT_FOCUS, answer) > 0; });
    Check(Count(EVENT_OBJECT_FOCUS, answer) == 1, "出题 moves the focus to the answer box, once");
    problemNumber = ChildShowing(sf, L"Static", L"第 1题");
    Check(problemNumber != nullptr, "SF shows 第 1题");
    Check(sign != nullptr, "SF shows the sign");
    if (!sign) return;
    const std::wstring a = TextOf(first), b = TextOf(second), op = TextOf(sign);
    Check(op == L"+" || op == L"-", "the sign is + or -");
    read = Read(answer);
    // The description is put together from what the window shows: with 7, + and 5 it must read "第
    // 1题 7 + 5 =".
    CheckEqual(read.description, L"第 1题 " + a + L" " + op + L" " + b + L" =", "the answer box after 出题");
    Check(read.state & STATE_SYSTEM_FOCUSED, "the answer box is focused");
    // The problem is not known beforehand, so the right answer is worked out from the text on
    // screen. For 12 - 5 it is 7, and the wrong answer given first is 8.
    const int right = op == L"+" ? std::stoi(a) + std::stoi(b) : std::stoi(a) - std::stoi(b);

    // A wrong answer, then the right one: each verdict announced once.
    struct Answer {
        int value;
        const wchar_t* verdict;
        bool focusBack;
    };
    for (const Answer& given : {Answer{right + 1, L"没关系,请再试试!", true}, Answer{right, L"您真棒!请继续出题", false}}) {
        Type(answer, std::to_wstring(given.value));
        g_events.clear();
        Click(ChildShowing(sf, L"Button", L"确定"));
        // Found by its text after the first verdict, then kept. The second round thus checks that
        // the same label changes its name, not that another label appears.
        if (!feedback) feedback = ChildShowing(sf, L"Static", given.verdict);
        Check(feedback != nullptr, "SF shows " + Narrow(given.verdict));
        if (!feedback) return;
        WaitFor([&] { return Count(kLiveRegionChanged, feedback) > 0; });
        // The wait above ends at the first announcement; listening a little longer gives a
        // duplicate time to arrive and fail the count.
        Listen(100);
        const std::string verdict = Narrow(given.verdict);
        CheckEqual(Count(EVENT_OBJECT_NAMECHANGE, feedback), 1, "name changes of the verdict " + verdict);
        CheckEqual(Count(kLiveRegionChanged, feedback), 1, "live-region changes of the verdict " + verdict);
        CheckEqual(Read(feedback).name, given.verdict, "the verdict label");
        // The right answer comes with no demand on the focus, so this is checked for the wrong one
        // only.
        if (given.focusBack) {
            Check(Count(EVENT_OBJECT_FOCUS, answer) == 1, "after a wrong answer the focus is back in the answer box");
            CheckEqual(Read(answer).value, L"", "the emptied answer box");
        }
    }

    // cj: a dialog; the report readable, announced, and again on a further report.
    g_events.clear();
    HWND quit = ChildShowing(sf, L"Button", L"退出");
    Click(quit);
    HWND cj = AwaitWindow(process, L"cj");
    Check(cj != nullptr, "the results window opens");
    if (!cj) return;
    read = Read(cj);
    CheckEqual(read.name, L"成绩", "cj's name");
    CheckEqual(read.role, ROLE_SYSTEM_DIALOG, "cj's role");
    HWND report = nullptr;
    for (HWND child = GetWindow(cj, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0) report = child;
    }
    Check(report != nullptr, "cj has its report box");
    if (!report) return;
    WaitFor([&] { return Count(EVENT_OBJECT_VALUECHANGE, report) > 0; });
    CheckEqual(Count(EVENT_OBJECT_VALUECHANGE, report), 1, "value changes of the report when cj opens");
    // As it is read out: no row of hyphens, no empty lines, the rating after.
    const std::vector<std::wstring> once = {L"您的成绩为:", L"总计:  1", L"正确:  1",
                                            L"错误:  0",   L"得分:  100", L"祝贺您得了满分!"};
    read = Read(report);
    CheckEqual(read.role, ROLE_SYSTEM_TEXT, "the report's role");
    Check(read.state & STATE_SYSTEM_READONLY, "the report is read-only");
    Check(!(read.state & STATE_SYSTEM_INVISIBLE), "the report is not invisible");
    // The run answered one problem, wrong at first and then right. The expected report still has 1
    // in total, 1 correct, 0 wrong and 100 points, so the wrong try is not held against the
    // result.
    Check(Lines(read.value) == once, "the report reads as it is spoken: \"" + Narrow(read.value) + "\"");
    RECT box{};
    GetWindowRect(report, &box);
    Check(box.right > box.left && box.bottom > box.top, "the report box has the lines' size");
    HWND rating = ChildShowing(cj, L"Static", L"祝贺您得了满分!");
    Check(rating != nullptr, "cj shows the rating");
    if (rating) CheckEqual(Read(rating).name, L"祝贺您得了满分!", "the rating");

    // 退出 in SF with cj open makes cj active again: a further report.
    g_events.clear();
    // The practice window stays open behind the results, so the button handle found earlier still
    // serves.
    Click(quit);
    WaitFor([&] { return Count(EVENT_OBJECT_VALUECHANGE, report) > 0; });
    Listen(100);
    CheckEqual(Count(EVENT_OBJECT_VALUECHANGE, report), 1, "value changes of the report on a further report");
    std::vector<std::wstring> twice = once;
    // A further report is added below the first, not put in its place: the six lines are expected
    // twice, twelve in all.
    twice.insert(twice.end(), once.begin(), once.end());
    Check(Lines(Read(report).value) == twice, "the report holds both reports");

    // This should end the program, which wmain checks by waiting on the process.
    Click(ChildShowing(cj, L"Button", L"退出"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        Say("usage: reader.exe PATH\\jiajian.exe");
        // Differs from the 1 of a failed check, so a caller can tell wrong usage from a failed
        // run.
        return 64;
    }
    // The IAccessible objects marshalled from the other process need COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The quotes keep a path with blanks together as one argument. The string must be writable
    // because CreateProcessW may modify the command line it is given.
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        Say("cannot start the program");
        return 1;
    }
    // Limited to the started process, on all its threads, and set on this thread, which later
    // pumps the messages in Listen.
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_MIN, 0x7FFFFFFF, nullptr, &Heard, started.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    Check(hook != nullptr, "a WinEvent hook on the program");
    Run(started.dwProcessId);
    if (hook) UnhookWinEvent(hook);
    // A program still running after the wait counts as a failure and is terminated; the second
    // wait lets it finish ending before its handles are closed.
    if (WaitForSingleObject(started.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        Check(false, "the program ends with 退出");
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, kWaitMs);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    Say(g_failures ? std::to_string(g_failures) + " checks failed" : "every check held");
    return g_failures ? 1 : 0;
}
