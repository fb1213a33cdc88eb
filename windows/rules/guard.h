#pragma once

// The double-click guard, the same for every face. The program's windows all
// open at the same place, so the second click of a double click on one
// window's button would land on the button of the window that has just opened
// beneath the pointer (继续 on 关于 lies over 退出 on the practice window, and
// 成绩's close box over the practice window's). Each window keeps one guard;
// the face feeds it the window's events with the time they happened and asks
// it whether a pointer press or a close request acts.
//
// The rules:
// - The guard is armed for the double-click interval and a quarter when the
//   window appears, or becomes active by anything but a press on the window
//   itself (the window above closed, the program activated it).
// - A press on the window itself (its client area, frame or close box) that
//   makes it active is the pupil's own click: it acts, and arms nothing.
// - While armed, pointer presses on the window's controls and close requests
//   made with the pointer are ignored. A close whose source the platform
//   cannot tell counts as the pointer's.
// - Keys, a screen reader's press and closes from outside the desktop session
//   (taskkill, a log-off) act at once.
// - A key's auto-repeat presses no button: a held Enter presses once.

#include <cstdint>

namespace jiajian::rules {

// Milliseconds on a clock that only goes forward; each face uses its own
// (the events' time stamps where the platform gives them), as long as every
// event of one guard is timed on the same clock.
using Millis = std::int64_t;

enum class Verdict { Act, Ignore };

// Why a window became the active one.
enum class Activation {
    PressOnWindow,  // a pointer press on the window: client area, frame or close box
    Other,          // the window above closed, the program or the keyboard activated it
};

// Where a request to close a window came from.
enum class CloseSource {
    Pointer,   // the close box
    Keyboard,  // Alt+F4, the window menu by keys
    Outside,   // outside the desktop session: taskkill, a log-off
    Unknown,   // the platform delivers the close box and the keyboard alike (X11)
};

// How long a guard stays armed for a double-click interval: the interval
// counts between the two presses, the window appears a little after the
// first, and a busy desktop may hand over the second a little late, so the
// guard lasts a quarter longer.
constexpr Millis GuardSpan(Millis doubleClickInterval) {
    const Millis interval = doubleClickInterval > 0 ? doubleClickInterval : 0;
    return interval + interval / 4;
}

// The double-click interval a page assumes: a browser cannot ask the system
// for its own, and 500 ms is the desktops' default.
inline constexpr Millis kPageDoubleClickInterval = 500;

class DoubleClickGuard {
public:
    explicit DoubleClickGuard(Millis doubleClickInterval) : m_span(GuardSpan(doubleClickInterval)) {}

    // The system's double-click interval changed (a desktop setting).
    void SetInterval(Millis doubleClickInterval) { m_span = GuardSpan(doubleClickInterval); }
    Millis span() const { return m_span; }

    // The window has appeared (shown, or shown again).
    void Appeared(Millis now) { Arm(now); }
    // The window has become the active window.
    void Activated(Millis now, Activation cause) {
        // A press on the window leaves an armed guard armed: the second click
        // of a double click may itself be the press that activates the window
        // that has just opened beneath it.
        if (cause == Activation::Other) Arm(now);
    }

    // Whether the guard holds at this moment. A moment before the guard was
    // armed counts as held: an event stamped before the window appeared was
    // meant for another window.
    bool Armed(Millis now) const { return m_armed && now - m_armedAt < m_span; }

    // A pointer press on one of the window's controls (a button, a text box).
    Verdict PointerPress(Millis now) const { return Armed(now) ? Verdict::Ignore : Verdict::Act; }
    // A request to close the window.
    Verdict CloseRequest(Millis now, CloseSource source) const {
        const bool byPointer = source == CloseSource::Pointer || source == CloseSource::Unknown;
        return byPointer && Armed(now) ? Verdict::Ignore : Verdict::Act;
    }
    // A key that presses the focused button (Space, Enter), armed or not.
    static Verdict KeyPress(bool autoRepeat) { return autoRepeat ? Verdict::Ignore : Verdict::Act; }
    // A screen reader's (or other assistive technology's) press.
    static Verdict AssistivePress() { return Verdict::Act; }

private:
    void Arm(Millis now) {
        m_armed = true;
        m_armedAt = now;
    }

    Millis m_span;
    Millis m_armedAt = 0;
    bool m_armed = false;
};

}  // namespace jiajian::rules
