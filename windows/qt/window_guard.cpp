#include "window_guard.h"

#include "frame.h"
#include "guard.h"
#include "window_manager_hints.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <vector>

#if defined(JIAJIAN_HAVE_XCB)
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace jiajian {
namespace {

using rules::Activation;
using rules::CloseSource;
using rules::DoubleClickGuard;
using rules::Millis;
using rules::Verdict;

// Every event of a guard is timed on this clock.
Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Millis SystemInterval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

bool PressesButton(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

class WindowRules;
std::vector<WindowRules*>& AllRules() {
    static std::vector<WindowRules*> all;
    return all;
}

// The window's guard and the rest of its rules, fed from the window's
// events, from its QWindow's (the pointer's presses before Qt moves the
// focus for them) and from its controls'.
class WindowRules final : public QObject {
public:
    WindowRules(QWidget* window, bool taskbarButton)
        : QObject(window), m_window(window), m_taskbarButton(taskbarButton), m_guard(SystemInterval()) {
        window->installEventFilter(this);
        connect(QGuiApplication::styleHints(), &QStyleHints::mouseDoubleClickIntervalChanged, this,
                [this](int interval) { m_guard.SetInterval(interval); });
        AllRules().push_back(this);
    }
    ~WindowRules() override { std::erase(AllRules(), this); }

    void Guard(QWidget* control) {
        m_controls.push_back(control);
        control->installEventFilter(this);
    }

    QWidget* window() const { return m_window; }

    // The window system has given the window the input focus, with a
    // button down (as far as the events before it tell) or not: with the
    // pointer over the window's frame, that is the cause of the activation
    // that follows. The focus may come more than once before Qt activates
    // the window (the window manager sets it, then Qt itself in answer to
    // WM_TAKE_FOCUS): the first with the button down tells.
    void FocusArrived(bool buttonDown) {
        if (m_pressAtFocus) return;
        m_pressAtFocus = buttonDown ? PointerOverFrame(m_window) : MouseButtonHeldOver(m_window);
    }

    // The window manager gives the window the focus in answer to a pointer
    // press (WM_TAKE_FOCUS carries the press's time): a press on the window's
    // frame or close box when the pointer is there.
    void PressGaveFocus() {
        if (!m_window->isActiveWindow() && PointerOverFrame(m_window)) m_pressAtFocus = true;
    }

    // Another of the program's windows, the active one, is going: this one
    // may become active in its place, which is no press on it.
    void WindowAboveGoing() {
        if (m_window->isVisible()) m_guard.Activated(Now(), Activation::Other);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) return WindowEvent(event);
        if (watched == m_window->windowHandle()) return WindowSystemEvent(event);
        return ControlEvent(static_cast<QWidget*>(watched), event);
    }

private:
    bool WindowEvent(QEvent* event) {
        switch (event->type()) {
        case QEvent::Show:
            FitToScreen(m_window);
            m_guard.Appeared(Now());
            if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
                m_handle = handle;
                handle->installEventFilter(this);
            }
            break;
        case QEvent::WindowActivate: {
            // The window system activates a window on a press on it (its
            // client area, frame or close box) with the button still down:
            // that is the pupil's own click, which acts. Every other
            // activation arms the guard again.
            const bool byPress = m_pressAtFocus || MouseButtonHeldOver(m_window);
            m_pressAtFocus = false;
            m_guard.Activated(Now(), byPress ? Activation::PressOnWindow : Activation::Other);
            break;
        }
        case QEvent::WindowDeactivate: m_pressAtFocus = false; break;
        case QEvent::Hide:
            if (m_window->isActiveWindow()) {
                for (WindowRules* other : AllRules()) {
                    if (other != this) other->WindowAboveGoing();
                }
            }
            break;
        case QEvent::Close:
            // X11 delivers the close box and Alt+F4 alike, as the window
            // system's request; the program's own closing is not held up.
            if (event->spontaneous() && m_guard.CloseRequest(Now(), CloseSource::Unknown) == Verdict::Ignore) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::WindowStateChange:
            if (!m_taskbarButton && m_window->isMinimized()) {
                // After the change is done, not inside it.
                QMetaObject::invokeMethod(
                    m_window,
                    [w = m_window] {
                        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                        w->show();
                        w->activateWindow();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default: break;
        }
        return false;
    }

    // The guarded control at a point of the window, if any.
    QWidget* ControlAt(QPointF at) const {
        for (QWidget* w = m_window->childAt(at.toPoint()); w && w != m_window; w = w->parentWidget()) {
            if (std::find(m_controls.begin(), m_controls.end(), w) != m_controls.end()) return w;
        }
        return nullptr;
    }

    // The pointer's events reach the window before Qt hands them on (and
    // moves the focus for a press): an ignored press goes no further.
    bool WindowSystemEvent(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!ControlAt(static_cast<QMouseEvent*>(event)->position())) break;
            return Press(event);
        case QEvent::MouseButtonRelease: return Release();
        default: break;
        }
        return false;
    }

    bool ControlEvent(QWidget* control, QEvent* event) {
        switch (event->type()) {
        case QEvent::FocusOut: m_focusBefore = control; break;
        case QEvent::FocusIn:
            // A press moves the focus before the control sees the press;
            // should the guard ignore it, the focus goes back.
            m_pressMovedFocus = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const bool ignored = Press(event);
            if (ignored && m_pressMovedFocus && m_focusBefore && m_focusBefore != control) {
                m_focusBefore->setFocus(Qt::OtherFocusReason);
            }
            m_pressMovedFocus = false;
            return ignored;
        }
        case QEvent::MouseButtonRelease: return Release();
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return ButtonKey(control, static_cast<QKeyEvent*>(event));
        default: break;
        }
        return false;
    }

    // Whether a press on a control is ignored (and so swallowed, and its
    // release after it). The double click that Qt makes of a second press
    // follows the press's verdict.
    bool Press(QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_swallowRelease = m_guard.PointerPress(Now()) == Verdict::Ignore;
        }
        return m_swallowRelease;
    }

    bool Release() {
        if (!m_swallowRelease) return false;
        m_swallowRelease = false;
        return true;
    }

    // A focused button's keys: Enter and Return press it, which Qt leaves to
    // default buttons (and no window has one); Space presses it as Qt has
    // it. A key's auto-repeat presses nothing.
    bool ButtonKey(QWidget* control, QKeyEvent* key) {
        auto* button = qobject_cast<QPushButton*>(control);
        if (!button || !PressesButton(key)) return false;
        if (DoubleClickGuard::KeyPress(key->isAutoRepeat()) == Verdict::Ignore) return true;
        if (key->key() == Qt::Key_Space) return false;
        if (key->type() == QEvent::KeyPress) button->click();
        return true;
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    bool m_taskbarButton;
    DoubleClickGuard m_guard;
    std::vector<QWidget*> m_controls;
    bool m_pressAtFocus = false;
    bool m_swallowRelease = false;
    QPointer<QWidget> m_focusBefore;
    bool m_pressMovedFocus = false;
};

#if defined(JIAJIAN_HAVE_XCB)
// The X input extension's raw button events, selected on the root window:
// they come whoever the press is for (the window manager's frame, the close
// box), in order with the focus events, so whether a button was down when a
// window got the focus is told by the events themselves, however quick the
// click. Qt has announced the extension's version 2 on its connection.
constexpr std::uint16_t kRawButtonPress = 15, kRawButtonRelease = 16;
constexpr std::uint8_t kSelectEvents = 46;
constexpr std::uint8_t kGenericEvent = 35;

// The extension's major opcode once its raw button events are selected; 0
// where that failed.
std::uint8_t SelectRawButtons(xcb_connection_t* c) {
    static char name[] = "XInputExtension";
    const auto query = xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_query_extension_reply_t* extension = xcb_query_extension_reply(c, query, nullptr);
    if (!extension) return 0;
    const std::uint8_t opcode = extension->present ? extension->major_opcode : 0;
    std::free(extension);
    if (!opcode) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return 0;
    // XISelectEvents: the window, one mask for every device, one word of bits.
    struct {
        std::uint8_t major = 0, minor = kSelectEvents;
        std::uint16_t length = 0;
        std::uint32_t window;
        std::uint16_t masks = 1, pad = 0;
        std::uint16_t device = 0 /* all devices */, maskWords = 1;
        std::uint32_t bits = (1u << kRawButtonPress) | (1u << kRawButtonRelease);
    } request;
    request.window = screen->root;
    static xcb_extension_t input = {name, 0};
    const xcb_protocol_request_t protocol = {1, &input, kSelectEvents, 1};
    std::array<iovec, 3> parts{};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    const xcb_void_cookie_t cookie = {xcb_send_request(c, XCB_REQUEST_CHECKED, parts.data() + 2, &protocol)};
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error);
        return 0;
    }
    return opcode;
}

// Sees the window system's events as they come, ahead of Qt's own handling
// of them: the raw button events, the focus arriving and the window
// manager's WM_TAKE_FOCUS.
class FocusWatch final : public QAbstractNativeEventFilter {
public:
    FocusWatch(std::uint8_t input, xcb_atom_t takeFocus) : m_input(input), m_takeFocus(takeFocus) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case kGenericEvent: {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            if (!m_input || generic->extension != m_input) break;
            if (generic->event_type == kRawButtonPress) {
                m_buttonDown = true;
                // A raw event: type, device, then its time.
                std::memcpy(&m_pressTime, static_cast<const char*>(message) + 12, sizeof m_pressTime);
            }
            if (generic->event_type == kRawButtonRelease) m_buttonDown = false;
            break;
        }
        case XCB_FOCUS_IN: {
            const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
            if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->mode == XCB_NOTIFY_MODE_GRAB ||
                focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
                break;
            }
            if (WindowRules* rules = RulesOf(focus->event)) rules->FocusArrived(m_input && m_buttonDown);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (!m_input || !m_takeFocus || client->format != 32 || client->data.data32[0] != m_takeFocus) break;
            // Made with the time of the event the window manager answers.
            if (m_pressTime && client->data.data32[1] == m_pressTime) {
                if (WindowRules* rules = RulesOf(client->window)) rules->PressGaveFocus();
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    static WindowRules* RulesOf(xcb_window_t window) {
        for (WindowRules* rules : AllRules()) {
            if (rules->window()->internalWinId() == static_cast<WId>(window)) return rules;
        }
        return nullptr;
    }

    std::uint8_t m_input;
    xcb_atom_t m_takeFocus;
    bool m_buttonDown = false;
    std::uint32_t m_pressTime = 0;
};

#endif

void WatchFocus() {
#if defined(JIAJIAN_HAVE_XCB)
    static FocusWatch* watch = []() -> FocusWatch* {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return nullptr;
        xcb_connection_t* c = x11->connection();
        auto* made = new FocusWatch(SelectRawButtons(c), InternAtom(c, "WM_TAKE_FOCUS"));
        qApp->installNativeEventFilter(made);
        return made;
    }();
    Q_UNUSED(watch);
#endif
}

}  // namespace

void KeepWindowRules(QWidget* window, bool taskbarButton) {
    WatchFocus();
    new WindowRules(window, taskbarButton);
}

void GuardControl(QWidget* window, QWidget* control) {
    if (auto* rules = window->findChild<WindowRules*>(QString(), Qt::FindDirectChildrenOnly)) rules->Guard(control);
}

}  // namespace jiajian
