#include "program.h"

#include "about_window.h"
#include "form_window.h"
#include "practice_window.h"
#include "random.h"
#include "results_window.h"

#include <commctrl.h>

#include <algorithm>

namespace jiajian::win32 {
namespace {

constexpr wchar_t kOwnerClass[] = L"jiajian";
// Posted to the owner window when a window has closed.
constexpr UINT kWindowClosed = WM_APP + 1;

bool IsMousePress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsMouseRelease(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP || message == WM_XBUTTONUP;
}

bool IsDown(int key) { return GetKeyState(key) < 0; }

// Makes a window in place and keeps it with the open ones.
template <typename Window>
Window& Keep(std::vector<std::unique_ptr<FormWindow>>& open, std::unique_ptr<Window> window) {
    Window& kept = *window;
    open.push_back(std::move(window));
    return kept;
}

void BringBack(HWND hwnd) {
    // A minimized window is restored first; restoring activates it.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    Raise(hwnd);
}

}  // namespace

Program::Program() : Program(std::make_unique<ClockRandom>()) {}

Program::Program(std::unique_ptr<RandomSource> random) : m_random(std::move(random)) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Program::OwnerProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = kOwnerClass;
    RegisterClassExW(&wc);  // fails harmlessly for a second Program
    m_owner = CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
}

Program::~Program() {
    m_ended = true;  // nothing is left to end when the run's owner goes
    while (!m_open.empty()) {
        FormWindow* window = m_open.back().get();
        window->Close();
        if (!m_open.empty() && m_open.back().get() == window) m_open.pop_back();
    }
    m_closed.clear();
    if (m_owner) DestroyWindow(m_owner);
}

about& Program::OpenAbout() {
    if (m_about) {
        BringBack(m_about->hwnd());
        return *m_about;
    }
    about& window = Keep(m_open, std::make_unique<about>(*this));
    m_about = &window;
    window.Show();
    return window;
}

SF& Program::OpenPractice() {
    if (m_practice) {
        BringBack(m_practice->hwnd());
        return *m_practice;
    }
    SF& window = Keep(m_open, std::make_unique<SF>(*this));
    m_practice = &window;
    window.Show();
    return window;
}

cj& Program::OpenResults() {
    if (m_results) {
        BringBack(m_results->hwnd());
        return *m_results;
    }
    cj& window = Keep(m_open, std::make_unique<cj>(*this));
    m_results = &window;
    window.Show();
    return window;
}

void Program::End() {
    if (m_ended) return;
    m_ended = true;
    std::vector<HWND> windows;
    for (const auto& window : m_open) windows.push_back(window->hwnd());
    for (HWND hwnd : windows) {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    PostQuitMessage(0);
}

void Program::Closed(FormWindow* window) {
    if (window == m_about) m_about = nullptr;
    if (window == m_practice) m_practice = nullptr;
    if (window == m_results) m_results = nullptr;
    const auto at = std::find_if(m_open.begin(), m_open.end(), [&](const auto& w) { return w.get() == window; });
    if (at == m_open.end()) return;
    // The window's procedure is still on the stack: free it later.
    m_closed.push_back(std::move(*at));
    m_open.erase(at);
    if (m_owner) {
        PostMessageW(m_owner, kWindowClosed, 0, 0);
    } else if (m_open.empty()) {
        // With the owner gone nobody hears of the closing later: the last
        // window ends the run now.
        End();
    }
}

void Program::EndIfNoWindowLeft() {
    m_closed.clear();
    if (m_open.empty()) End();
}

LRESULT CALLBACK Program::OwnerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* program = reinterpret_cast<Program*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (program && message == kWindowClosed) {
        program->EndIfNoWindowLeft();
        return 0;
    }
    // Only the system closes this hidden window: taskkill and Task
    // Manager's End task send WM_CLOSE to every top-level window of the
    // program, this one among them. That ends the run; so does the end of
    // the session.
    if (program && (message == WM_CLOSE || (message == WM_ENDSESSION && wParam))) {
        program->End();
        return 0;
    }
    if (program && message == WM_NCDESTROY) program->m_owner = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

FormWindow* Program::FormOf(HWND hwnd) const {
    if (!hwnd) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    for (const auto& window : m_open) {
        if (window->hwnd() == root) return window.get();
    }
    return nullptr;
}

bool Program::PreTranslate(MSG& message) {
    UpdateKeyboardCues(message);
    if (IsMousePress(message.message)) {
        // The second click of a double click must not press a control of
        // the window that has just opened at the same place; an ignored
        // press moves no focus, and its release goes with it.
        FormWindow* window = FormOf(message.hwnd);
        m_swallowRelease = window && message.hwnd != window->hwnd() &&
                           window->PointerPress(MessageMillis(message.time)) == rules::Verdict::Ignore;
        return m_swallowRelease;
    }
    if (IsMouseRelease(message.message) && m_swallowRelease) {
        m_swallowRelease = false;
        return FormOf(message.hwnd) != nullptr;
    }
    if (message.message != WM_KEYDOWN) return false;
    FormWindow* window = FormOf(message.hwnd);
    if (!window) return false;
    // A held key repeats its key-down, with bit 30 set: it presses no
    // button again.
    const bool autoRepeat = (message.lParam & (LPARAM{1} << 30)) != 0;
    const forms::Control* row = window->RowOf(message.hwnd);
    const bool onButton = row && row->kind == forms::Kind::Button;
    switch (message.wParam) {
    case VK_TAB:
        if (IsDown(VK_CONTROL) || IsDown(VK_MENU)) return false;
        window->MoveFocus(!IsDown(VK_SHIFT));
        return true;
    case VK_RETURN:
        if (onButton && rules::DoubleClickGuard::KeyPress(autoRepeat) == rules::Verdict::Act) {
            window->Press(message.hwnd);
        }
        return true;
    case VK_SPACE:
        // The button presses itself as Space goes up; its repeats are kept
        // from it.
        return onButton && rules::DoubleClickGuard::KeyPress(autoRepeat) == rules::Verdict::Ignore;
    case VK_ESCAPE:
        return true;
    default:
        return false;
    }
}

void Program::UpdateKeyboardCues(const MSG& message) const {
    // The program's own keyboard handling stands in for the dialog
    // manager's, so it also does what that does with the cues: hidden while
    // the mouse is used, shown from the first Tab, arrow or Alt (access key).
    if (!FormOf(message.hwnd)) return;
    if (IsMousePress(message.message)) {
        ShowKeyboardCues(message.hwnd, false);
        return;
    }
    if (message.message == WM_SYSKEYDOWN) {
        ShowKeyboardCues(message.hwnd, true);
        return;
    }
    if (message.message != WM_KEYDOWN) return;
    switch (message.wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        ShowKeyboardCues(message.hwnd, true);
        break;
    default:
        break;
    }
}

void Program::ProcessPending() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

int Program::Run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

}  // namespace jiajian::win32
