#pragma once

class QWidget;

namespace jiajian {

// Asks the window manager to leave the window off the taskbar. Call after
// winId() and before show().
void SkipTaskbar(QWidget* window);

// Asks the window manager not to let the user move the window (resize and
// close stay allowed). Call after show().
void ForbidMoving(QWidget* window);

}  // namespace jiajian
