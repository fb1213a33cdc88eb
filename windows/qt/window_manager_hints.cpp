/*
 * Changes how the window system treats a window, and asks where the pointer is and whether a
 * button is down. One of three sets of the same four functions is compiled: over xcb, over the
 * Windows API, or over Qt alone, where the two that change a window do nothing. The xcb set
 * fetches the connection on each call; without one, the changing functions return and the asking
 * ones fall back to Qt. No state is kept between calls.
 */
#include "window_manager_hints.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(JIAJIAN_HAVE_XCB)
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>
#endif

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace jiajian {

#if defined(JIAJIAN_HAVE_XCB)
namespace {

// Null before the application object exists and when Qt runs on a platform other than X11, such as
// Wayland, so each caller tests for it.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void SkipTaskbar(QWidget* window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    // Added to whatever states Qt has set, so none of them is lost.
    std::vector<xcb_atom_t> states;
    // Reads at most 64 atoms. A property not yet set gives a length of 0, and the list then holds
    // only the new state.
    const auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
        std::free(reply);
    }
    states.push_back(skip);
    // Replace mode overwrites the whole property, which is why the old states were read first.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // xcb buffers requests; without the flush the change could wait in the client.
    xcb_flush(c);
}

void ForbidMoving(QWidget* window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t kFunctionsAndDecorations = 1u | 2u;
    constexpr std::uint32_t kFunctionResize = 2u, kFunctionClose = 32u;
    constexpr std::uint32_t kDecorBorder = 2u, kDecorResize = 4u, kDecorTitle = 8u, kDecorMenu = 16u;
    // Comes to {3, 34, 30, 0, 0}. Moving has a function bit of its own (4), and leaving it out is
    // what asks for a fixed window; the decorations keep the border and title.
    const std::array<std::uint32_t, 5> hints = {kFunctionsAndDecorations, kFunctionResize | kFunctionClose,
                                                kDecorBorder | kDecorResize | kDecorTitle | kDecorMenu, 0, 0};
    const xcb_atom_t motif = InternAtom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif,
                        32, static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(c);
}

bool MouseButtonHeldOver(const QWidget* window) {
    xcb_connection_t* c = X11Connection();
    // Without a connection or a native window there is nothing to query, so Qt answers from the
    // events it has received.
    if (!c || !window->windowHandle()) {
        return QGuiApplication::mouseButtons() != Qt::NoButton &&
               window->frameGeometry().contains(QCursor::pos());
    }
    // A round trip to the server, so the answer covers presses that Qt was never sent.
    const auto cookie = xcb_query_pointer(c, static_cast<xcb_window_t>(window->winId()));
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    if (!reply) return false;
    constexpr std::uint16_t kButtons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    const bool held = (reply->mask & kButtons) != 0;
    // The server speaks in device pixels, the frame geometry in logical ones.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    // With a ratio of 2, a pointer at root x 300 is tested as 150.
    const QPointF at(reply->root_x / ratio, reply->root_y / ratio);
    std::free(reply);
    return held && QRectF(window->frameGeometry()).contains(at);
}

bool PointerOverFrame(const QWidget* window) {
    xcb_connection_t* c = X11Connection();
    if (!c || !window->windowHandle()) return window->frameGeometry().contains(QCursor::pos());
    const auto cookie = xcb_query_pointer(c, static_cast<xcb_window_t>(window->winId()));
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    if (!reply) return false;
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const QPointF at(reply->root_x / ratio, reply->root_y / ratio);
    std::free(reply);
    return QRectF(window->frameGeometry()).contains(at);
}

#elif defined(Q_OS_WIN)

bool PointerOverFrame(const QWidget* window) { return window->frameGeometry().contains(QCursor::pos()); }

bool MouseButtonHeldOver(const QWidget* window) {
    // The top bit of each state means "down". It is the sign bit of a SHORT, so the combined value
    // is negative as soon as one of the three is held.
    const bool held = (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON) | GetAsyncKeyState(VK_MBUTTON)) < 0;
    return held && window->frameGeometry().contains(QCursor::pos());
}

void SkipTaskbar(QWidget* window) {
    // A tool window has no taskbar button.
    window->setWindowFlag(Qt::Tool, true);
}

void ForbidMoving(QWidget* window) {
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    // Without the Move item in its system menu, Windows no longer lets the title bar drag the
    // window. FALSE gets the window's own copy of the menu, so other windows keep theirs.
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
}

#else

bool PointerOverFrame(const QWidget* window) { return window->frameGeometry().contains(QCursor::pos()); }

void SkipTaskbar(QWidget*) {}
void ForbidMoving(QWidget*) {}

bool MouseButtonHeldOver(const QWidget* window) {
    return QGuiApplication::mouseButtons() != Qt::NoButton && window->frameGeometry().contains(QCursor::pos());
}

#endif

#if defined(JIAJIAN_HAVE_XCB)
// The 0 makes the server create a name it does not know yet. On failure the reply is null, which
// free() accepts.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}
#endif

}  // namespace jiajian
