#pragma once

// The program's three windows on Qt Widgets. about opens first; its 继续
// opens SF, the practice window, which owns the practice state and shows it
// through the PracticeView it implements; SF's 退出 opens cj, the results
// window, over it. frame.h holds what all three share: the frame, the fonts,
// and the table-driven building of controls.

#include "about_window.h"
#include "frame.h"
#include "practice_window.h"
#include "results_window.h"
