// The program's start: the application, the font substitutions, and the
// about window as the first and only window. Nothing else runs before the
// pupil presses 继续.

#include "about_window.h"
#include "frame.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long message about platform plugins when there is no
// display; say it plainly instead.
bool HasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fputs("jiajian: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    jiajian::InstallFontSubstitutions();

    jiajian::about start;
    start.show();
    // Some window managers do not focus a program's first window by themselves.
    start.activateWindow();
    return app.exec();
}
