#include "form_window.h"

#include "dpi.h"
#include "fonts.h"
#include "images.h"
#include "program.h"
#include "text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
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
            // From the top-left corner of its rectangle, as a form's label
            // draws its text; no access keys, so "&" is shown as it is.
            style |= SS_LEFT | SS_NOPREFIX;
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

rules::Millis Now() { return static_cast<rules::Millis>(GetTickCount64()); }

rules::Millis MessageMillis(DWORD messageTime, rules::Millis now) {
    // How far the message lies from now, counted in the tick count's own 32
    // bits, so that a wrap between the two costs nothing.
    const auto apart = static_cast<std::int32_t>(static_cast<DWORD>(static_cast<std::uint64_t>(now)) - messageTime);
    return now - apart;
}

rules::CloseSource CloseSourceOf(LPARAM lParam, bool keyDown) {
    if (lParam != 0 && lParam != -1) return rules::CloseSource::Pointer;
    return keyDown ? rules::CloseSource::Keyboard : rules::CloseSource::Unknown;
}

rules::DoubleClickGuard& FormWindow::Guard() {
    m_guard.SetInterval(static_cast<rules::Millis>(GetDoubleClickTime()));
    return m_guard;
}

rules::Verdict FormWindow::PointerPress(rules::Millis pressedAt) {
    // The press reaches a window that is active already: no activation
    // follows that it could be the cause of.
    m_pressActivating = false;
    return Guard().PointerPress(pressedAt);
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
    case WM_ERASEBKGND: return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return OnPaint();
    case WM_PRINTCLIENT: return OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
    case WM_CTLCOLORSTATIC: return OnLabelColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLOREDIT: return OnBoxColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(m_background);
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam) return OnCommand(wParam, lParam);
        break;
    case WM_SHOWWINDOW: OnShowWindow(wParam != 0); break;
    case WM_MOUSEACTIVATE: return OnMouseActivate(wParam, lParam);
    case WM_ACTIVATE: return OnActivate(wParam);
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
        break;
    case WM_SYSCOMMAND:
        if (!OnSysCommand(wParam, lParam)) return 0;
        break;
    case WM_CLOSE: return OnClose();
    case WM_ENDSESSION: return OnEndSession(wParam != 0);
    case WM_DPICHANGED: return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    default: break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT FormWindow::OnEraseBackground(HDC dc) {
    RECT client{};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, m_background);
    if (const IndexedPicture* picture = PictureOf(m_form.picture)) DrawPicture(dc, *picture, 0, 0, m_dpi);
    return 1;
}

LRESULT FormWindow::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hwnd, &paint);
    PaintSurface(dc);
    EndPaint(m_hwnd, &paint);
    return 0;
}

LRESULT FormWindow::OnPrintClient(HDC dc, LPARAM what) {
    if (what & PRF_ERASEBKGND) OnEraseBackground(dc);
    PaintSurface(dc);
    return 0;
}

LRESULT FormWindow::OnLabelColour(HDC dc, HWND label) {
    // Labels are transparent: the window's colour or picture shows through.
    const forms::Control* row = RowOf(label);
    SetTextColor(dc, ToColorRef(row && row->colour ? *row->colour : forms::kWindowTextColour));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT FormWindow::OnBoxColour(HDC dc, HWND box) {
    const forms::Control* row = RowOf(box);
    SetTextColor(dc, row && row->colour ? ToColorRef(*row->colour) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT FormWindow::OnCommand(WPARAM, LPARAM lParam) {
    HWND button = reinterpret_cast<HWND>(lParam);
    if (const forms::Control* row = RowOf(button); row && row->kind == forms::Kind::Button) Clicked(button);
    return 0;
}

void FormWindow::OnShowWindow(bool shown) {
    if (shown) Guard().Appeared(Now());
}

LRESULT FormWindow::OnMouseActivate(WPARAM wParam, LPARAM lParam) {
    // A press on the window (client area, frame, close box) is about to
    // make it active. Wine asks with HTMENU when the window manager gives
    // the window the focus by itself (the window above closed, a program
    // activated it): that is no press.
    m_pressActivating = LOWORD(lParam) != HTMENU;
    return DefWindowProcW(m_hwnd, WM_MOUSEACTIVATE, wParam, lParam);
}

LRESULT FormWindow::OnActivate(WPARAM wParam) {
    const bool byPress = m_pressActivating;
    m_pressActivating = false;
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(m_hwnd, focus)) m_lastFocus = focus;
        return 0;
    }
    // Windows tells a click's activation by WA_CLICKACTIVE; Wine hands the
    // window manager's close of an inactive window over as WA_ACTIVE right
    // after the press's WM_MOUSEACTIVATE.
    const bool clicked = LOWORD(wParam) == WA_CLICKACTIVE || byPress;
    Guard().Activated(Now(), clicked ? rules::Activation::PressOnWindow : rules::Activation::Other);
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
}

bool FormWindow::OnSetCursor(HWND over, WORD hitTest) {
    if (hitTest != HTCLIENT) return false;
    const forms::Control* row = RowOf(over);
    if (!row) return false;
    HCURSOR cursor = CursorOf(row->pointer);
    if (!cursor) return false;
    SetCursor(cursor);
    return true;
}

bool FormWindow::OnSysCommand(WPARAM command, LPARAM lParam) {
    // Dragging by the caption asks for SC_MOVE too.
    if (!m_form.movable && (command & 0xFFF0) == SC_MOVE) return false;
    if ((command & 0xFFF0) == SC_CLOSE) {
        // The key that chose the close is still down while it is handled:
        // F4 with Alt, or Enter in the window menu.
        const bool keyDown = GetKeyState(VK_F4) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_RETURN) < 0;
        return Guard().CloseRequest(Now(), CloseSourceOf(lParam, keyDown)) == rules::Verdict::Act;
    }
    return true;
}

LRESULT FormWindow::OnClose() {
    // WM_CLOSE straight, without SC_CLOSE, comes from outside the desktop
    // session (taskkill, Task Manager's End task), or is what an SC_CLOSE
    // that acted sends.
    if (Guard().CloseRequest(Now(), rules::CloseSource::Outside) == rules::Verdict::Act) DestroyWindow(m_hwnd);
    return 0;
}

LRESULT FormWindow::OnEndSession(bool ending) {
    // The session ends: so does the run, with every window.
    if (ending) m_program.End();
    return 0;
}

LRESULT FormWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    m_dpi = dpi;
    SetWindowPos(m_hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    return 0;
}

}  // namespace jiajian::win32
