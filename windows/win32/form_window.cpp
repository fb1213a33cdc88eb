#include "form_window.h"

#include "dpi.h"
#include "fonts.h"
#include "images.h"
#include "program.h"
#include "text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace jiajian::win32 {
namespace {

// Caption, close box and window menu, a border that resizes; no minimize
// or maximize box.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD kFrameExStyle = 0;

// The icon the program's resource script files under id 1.
constexpr WORD kProgramIconId = 1;

COLORREF ToColorRef(forms::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

[[noreturn]] void Fault(const std::wstring& what) {
    FatalAppExitW(0, what.c_str());
    std::abort();
}

void RegisterFormClass(const std::wstring& name, forms::Icon icon, WNDPROC procedure) {
    static std::set<std::wstring> registered;
    if (!registered.insert(name).second) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    if (icon == forms::Icon::Practice) {
        wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
    }
    RegisterClassExW(&wc);
}

RECT ChildRect(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

RECT ClientAreaAt(int dpi) {
    const forms::PixelRect p = forms::ToPixels(forms::kFrame, dpi);
    return {p.x, p.y, p.x + p.width, p.y + p.height};
}

RECT FitToWorkArea(RECT frame) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &info)) return frame;
    const RECT work = info.rcWork;
    // Right and bottom first, so that a frame larger than the work area keeps
    // its top-left corner (and its caption) on the screen.
    auto shift = [](LONG& low, LONG& high, LONG min, LONG max) {
        if (high > max) {
            low -= high - max;
            high = max;
        }
        if (low < min) {
            high += min - low;
            low = min;
        }
    };
    shift(frame.left, frame.right, work.left, work.right);
    shift(frame.top, frame.bottom, work.top, work.bottom);
    return frame;
}

FormWindow::FormWindow(Program& program, const forms::Form& form) : m_program(program), m_form(form) {}

FormWindow::~FormWindow() {
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    DropFonts();
    if (m_background) DeleteObject(m_background);
}

RECT FormWindow::PlacedFrame() const {
    RECT frame = ClientAreaAt(m_dpi);
    AdjustFrame(frame, kFrameStyle, kFrameExStyle, m_dpi);
    return FitToWorkArea(frame);
}

void FormWindow::Create(HWND owner) {
    const std::wstring className = Widen(m_form.name);
    RegisterFormClass(className, m_form.icon, &FormWindow::Procedure);
    m_background = CreateSolidBrush(ToColorRef(m_form.background));
    m_dpi = SystemDpi();
    RECT frame = PlacedFrame();
    // A window with an owner (the about window, which has no taskbar button)
    // is a popup with a caption, as a dialog is: it looks the same, and X
    // window managers, seeing a dialog rather than a normal window kept off
    // the taskbar, give it the focus when it opens (openbox does not focus
    // the latter by itself).
    const DWORD style = kFrameStyle | (owner ? WS_POPUP : 0);
    CreateWindowExW(kFrameExStyle, className.c_str(), Widen(m_form.caption).c_str(), style, frame.left,
                    frame.top, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!m_hwnd) Fault(L"jiajian: cannot make the window " + className);
    // The window may lie on a monitor of another dpi than the system's.
    const int dpi = WindowDpi(m_hwnd);
    if (dpi != m_dpi) {
        m_dpi = dpi;
        frame = PlacedFrame();
        SetWindowPos(m_hwnd, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!m_form.movable) {
        // No Move in the window menu; dragging by the caption asks for the
        // same command, which Handle refuses. (Under Wine the X window
        // manager moves windows itself: there the about window can be
        // dragged.)
        DeleteMenu(GetSystemMenu(m_hwnd, FALSE), SC_MOVE, MF_BYCOMMAND);
    }
    BuildControls();
    Layout();
}

void FormWindow::ShowActive() {
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    // As a dialog starts: cues hidden when the last input came from the
    // mouse, shown when it came from the keyboard.
    SendMessageW(m_hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    Raise(m_hwnd);
}

void Raise(HWND hwnd) {
    // Made active and put on top: SetForegroundWindow and SetActiveWindow
    // alone leave a window that is open already beneath the others under
    // some window managers.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
}

void ShowKeyboardCues(HWND hwnd, bool shown) {
    // As the dialog manager does: the top-level window hears it and tells
    // its controls (WM_UPDATEUISTATE), which then draw or hide their focus
    // rectangles and access-key underlines.
    SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_CHANGEUISTATE,
                 MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void FormWindow::BuildControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::span<const forms::Control> table = m_form.controls;
    std::vector<bool> made(table.size(), false);
    auto make = [&](std::size_t index) {
        const forms::Control& row = table[index];
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (row.kind) {
        case forms::Kind::Label:
            // One line, vertically centred as the Qt face's labels; no access
            // keys, so "&" is shown as it is.
            style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
            break;
        case forms::Kind::TextBox:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
            exStyle |= WS_EX_CLIENTEDGE;
            break;
        case forms::Kind::Button:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        }
        HWND control = CreateWindowExW(exStyle, windowClass, Widen(row.text).c_str(), style, 0, 0, 0, 0, m_hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                                       instance, nullptr);
        if (!control) Fault(L"jiajian: cannot make the control " + Widen(row.name));
        // Edit controls take 30,000 characters unless told otherwise.
        if (row.kind == forms::Kind::TextBox) {
            SendMessageW(control, EM_SETLIMITTEXT, forms::kTextBoxCharacters, 0);
        }
        m_controls.push_back({&row, control, nullptr});
        made[index] = true;
    };
    // The system's accessibility proxy names a text box after the label just
    // before it in z-order: each caption is made right before its box.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (made[i]) continue;
        if (table[i].kind == forms::Kind::TextBox && !table[i].namedBy.empty()) {
            for (std::size_t j = 0; j < table.size(); ++j) {
                if (!made[j] && table[j].kind == forms::Kind::Label && table[j].text == table[i].namedBy) make(j);
            }
        }
        make(i);
    }
    for (const forms::Control& row : table) {
        if (row.kind != forms::Kind::Label) m_tabOrder.push_back(Control(row.name, row.kind));
    }

    for (const Built& built : m_controls) {
        if (built.row->tip.empty()) continue;
        if (!m_tooltip) {
            m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, instance, nullptr);
        }
        std::wstring tip = Widen(built.row->tip);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hwnd;
        tool.uId = reinterpret_cast<UINT_PTR>(built.hwnd);
        tool.lpszText = tip.data();
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

HFONT FormWindow::MakeFont(forms::Font font) const {
    if (font.face == forms::Face::WindowDefault) font = forms::kWindowDefaultFont;
    // A negative height asks for the character height, as the Qt face's pixel size does.
    return CreateFontW(-forms::PointsToPixels(font.points, m_dpi), 0, 0, 0, FW_NORMAL, FALSE,
                       font.underline == forms::Underline::Yes, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       ChosenFace(font.face).c_str());
}

void FormWindow::DropFonts() {
    for (Built& built : m_controls) {
        if (built.font) DeleteObject(built.font);
        built.font = nullptr;
    }
    if (m_defaultFont) DeleteObject(m_defaultFont);
    m_defaultFont = nullptr;
}

void FormWindow::Layout() {
    HFONT oldDefault = m_defaultFont;
    m_defaultFont = MakeFont(forms::kWindowDefaultFont);
    for (Built& built : m_controls) {
        HFONT old = built.font;
        built.font = MakeFont(built.row->font);
        SendMessageW(built.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(built.font), FALSE);
        if (old) DeleteObject(old);
        const forms::PixelRect p = forms::ToPixels(built.row->rect, m_dpi);
        MoveWindow(built.hwnd, p.x, p.y, p.width, p.height, FALSE);
        FitLabel(built);
    }
    if (m_tooltip) SendMessageW(m_tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(m_defaultFont), FALSE);
    if (oldDefault) DeleteObject(oldDefault);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void FormWindow::FitLabel(const Built& label) {
    if (label.row->kind != forms::Kind::Label || !label.row->autoSize) return;
    const forms::PixelRect base = forms::ToPixels(label.row->rect, m_dpi);
    SIZE size{base.width, base.height};
    const int length = GetWindowTextLengthW(label.hwnd);
    if (length > 0) {
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(label.hwnd, text.data(), length + 1);
        HDC dc = GetDC(label.hwnd);
        HGDIOBJ old = SelectObject(dc, label.font);
        GetTextExtentPoint32W(dc, text.c_str(), length, &size);
        SelectObject(dc, old);
        ReleaseDC(label.hwnd, dc);
    }
    SetWindowPos(label.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const FormWindow::Built* FormWindow::Find(HWND control) const {
    for (const Built& built : m_controls) {
        if (built.hwnd == control) return &built;
    }
    return nullptr;
}

HWND FormWindow::Control(std::string_view name, forms::Kind kind) const {
    for (const Built& built : m_controls) {
        if (built.row->name == name && built.row->kind == kind) return built.hwnd;
    }
    Fault(L"jiajian: window " + Widen(m_form.name) + L" has no control " + Widen(name) + L" of that kind");
}

const forms::Control* FormWindow::RowOf(HWND control) const {
    const Built* built = Find(control);
    return built ? built->row : nullptr;
}

std::string FormWindow::TextOf(HWND control) const {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return Narrow(text);
}

void FormWindow::SetLabelText(HWND label, std::string_view text) {
    const RECT before = ChildRect(m_hwnd, label);
    SetWindowTextW(label, Widen(text).c_str());
    if (const Built* built = Find(label)) FitLabel(*built);
    const RECT after = ChildRect(m_hwnd, label);
    constexpr UINT kRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN;
    RedrawWindow(m_hwnd, &before, nullptr, kRepaint);
    RedrawWindow(m_hwnd, &after, nullptr, kRepaint);
}

void FormWindow::Press(HWND button) {
    SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void FormWindow::MoveFocus(bool forward) {
    if (m_tabOrder.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(m_tabOrder.size());
    const auto at = std::find(m_tabOrder.begin(), m_tabOrder.end(), GetFocus());
    std::ptrdiff_t index = at == m_tabOrder.end() ? (forward ? -1 : 0) : at - m_tabOrder.begin();
    index = (index + (forward ? 1 : count - 1)) % count;
    HWND next = m_tabOrder[static_cast<std::size_t>(index)];
    SetFocus(next);
    // As a dialog does, a text box reached by Tab has its text selected.
    if (const forms::Control* row = RowOf(next); row && row->kind == forms::Kind::TextBox) {
        SendMessageW(next, EM_SETSEL, 0, -1);
    }
}

DWORD FormWindow::GuardInterval() {
    // The interval counts between the two presses; the window appears a
    // little after the first, and a busy desktop may hand over the second a
    // little late, so the guard lasts a quarter longer.
    const DWORD interval = GetDoubleClickTime();
    return interval + interval / 4;
}

namespace {

// Ticks from since to at, negative when at came first.
LONG Elapsed(DWORD since, DWORD at) { return static_cast<LONG>(at - since); }

// A press made this little after the window became active is the one that
// activated it: the window manager activates the window on the press and
// hands the press on after, while the second click of a double click comes
// a double-click gap after the activation that its first click caused.
constexpr LONG kSameMoment = 25;

}  // namespace

bool FormWindow::TakesMousePress(DWORD pressedAt) const {
    const auto guard = static_cast<LONG>(GuardInterval());
    if (Elapsed(m_appearedAt, pressedAt) < guard) return false;
    if (!m_activated) return true;
    const LONG sinceActive = Elapsed(m_activatedAt, pressedAt);
    return sinceActive <= kSameMoment || sinceActive >= guard;
}

bool FormWindow::TakesCloseRequest(DWORD now) const {
    const auto guard = static_cast<LONG>(GuardInterval());
    return Elapsed(m_appearedAt, now) >= guard && (!m_activated || Elapsed(m_activatedAt, now) >= guard);
}

void FormWindow::Close() {
    if (m_hwnd) DestroyWindow(m_hwnd);
}

LRESULT CALLBACK FormWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->m_hwnd = nullptr;
        window->m_program.Closed(window);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->Handle(message, wParam, lParam);
}

LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(m_hwnd, &client);
        FillRect(dc, &client, m_background);
        if (const IndexedPicture* picture = PictureOf(m_form.picture)) DrawPicture(dc, *picture, 0, 0, m_dpi);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_hwnd, &paint);
        PaintSurface(dc);
        EndPaint(m_hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (lParam & PRF_ERASEBKGND) Handle(WM_ERASEBKGND, wParam, 0);
        PaintSurface(dc);
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        // Labels are transparent: the window's colour or picture shows through.
        HDC dc = reinterpret_cast<HDC>(wParam);
        const forms::Control* row = RowOf(reinterpret_cast<HWND>(lParam));
        SetTextColor(dc, ToColorRef(row && row->colour ? *row->colour : forms::kWindowTextColour));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const forms::Control* row = RowOf(reinterpret_cast<HWND>(lParam));
        SetTextColor(dc, row && row->colour ? ToColorRef(*row->colour) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(m_background);
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam) {
            HWND button = reinterpret_cast<HWND>(lParam);
            if (const forms::Control* row = RowOf(button); row && row->kind == forms::Kind::Button) Clicked(button);
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam) m_appearedAt = GetTickCount();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(m_hwnd, focus)) m_lastFocus = focus;
            return 0;
        }
        // A click that activates the window acts: only the other
        // activations (by the program, the keyboard, the window beneath
        // coming back when the one above closed) start the guard again.
        if (LOWORD(wParam) != WA_CLICKACTIVE) {
            m_activatedAt = GetTickCount();
            m_activated = true;
        }
        if (!HIWORD(wParam)) {
            // The focus goes back where it was, or to the first control in
            // tab order when the window has just opened.
            HWND target = m_lastFocus && IsWindow(m_lastFocus) ? m_lastFocus
                          : m_tabOrder.empty()                  ? nullptr
                                                                : m_tabOrder.front();
            if (target) SetFocus(target);
        }
        Activated();
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            if (const forms::Control* row = RowOf(reinterpret_cast<HWND>(wParam))) {
                if (HCURSOR cursor = CursorOf(row->pointer)) {
                    SetCursor(cursor);
                    return TRUE;
                }
            }
        }
        break;
    case WM_SYSCOMMAND:
        if (!m_form.movable && (wParam & 0xFFF0) == SC_MOVE) return 0;
        if ((wParam & 0xFFF0) == SC_CLOSE && !TakesCloseRequest(GetTickCount())) return 0;
        break;
    case WM_ENDSESSION:
        // The session ends: so does the run, with every window.
        if (wParam) m_program.End();
        return 0;
    case WM_DPICHANGED: {
        m_dpi = HIWORD(wParam);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

}  // namespace jiajian::win32
