#pragma once

#if defined(JIAJIAN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

class QWidget;

namespace jiajian {

// Asks the window manager to leave the window off the taskbar. Call after
// winId() and before show().
void SkipTaskbar(QWidget* window);

// Asks the window manager not to let the user move the window (resize and
// close stay allowed). Call after show().
void ForbidMoving(QWidget* window);

// Whether a mouse button is held down over the window, its frame included,
// at this moment (asked of the window system where it can tell).
bool MouseButtonHeldOver(const QWidget* window);

// Whether the pointer is over the window, its frame included.
bool PointerOverFrame(const QWidget* window);

#if defined(JIAJIAN_HAVE_XCB)
// The atom of that name on the connection (XCB_ATOM_NONE if the server
// cannot give one).
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);
#endif

}  // namespace jiajian
