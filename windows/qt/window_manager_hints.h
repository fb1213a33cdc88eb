#pragma once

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

}  // namespace jiajian
