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
#include <xcb/xcb.h>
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

    // The window system has given the window the input focus: whether a
    // button is held over the window's frame is asked at once, before the
    // pupil's quick click is over, and taken as the cause of the activation
    // that follows.
    void FocusArrived() { m_pressAtFocus = MouseButtonHeldOver(m_window); }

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
// Sees the window system's focus events as they come, ahead of Qt's own
// handling of them.
class FocusWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->mode == XCB_NOTIFY_MODE_GRAB ||
            focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
            return false;
        }
        for (WindowRules* rules : AllRules()) {
            if (rules->window()->internalWinId() == static_cast<WId>(focus->event)) rules->FocusArrived();
        }
        return false;
    }
};
#endif

void WatchFocus() {
#if defined(JIAJIAN_HAVE_XCB)
    static FocusWatch* watch = [] {
        auto* made = new FocusWatch;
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
