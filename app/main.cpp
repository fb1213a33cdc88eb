// The program's start: the application, the font substitutions, and the
// about window as the first and only window. Nothing else runs before the
// pupil presses 继续.
//
// A desktop that cannot show the window gets one plain line and exit status
// 1, never Qt's abort with its advice to reinstall: that covers no display
// at all, a DISPLAY where no X server answers, and a Wayland-only session
// without a compositor or without Qt's Wayland support.

#include "about_window.h"
#include "frame.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool HasQtPlatformPlugin(const char* name) {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libq%1*.so").arg(QLatin1String(name))}, QDir::Files).isEmpty();
}

// What keeps the window from showing, in one line, judged from the
// environment; empty when nothing is known to be missing.
std::string MissingDisplay() {
    const char* x = Env("DISPLAY");
    const char* wayland = Env("WAYLAND_DISPLAY");
    if (Env("QT_QPA_PLATFORM") || x) return {};
    if (!wayland) return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (!HasQtPlatformPlugin("wayland")) {
        return std::string("this is a Wayland-only desktop (WAYLAND_DISPLAY=") + wayland +
               ") and Qt's Wayland support is not installed: apt-get install qt6-wayland, or run the "
               "program on X";
    }
    return {};
}

// Why Qt could not open its platform, for the line printed instead of Qt's
// own abort; worked out before the program picks a platform itself.
std::string g_whyNoWindow;

std::string WhyNoWindow() {
    if (const char* platform = Env("QT_QPA_PLATFORM")) {
        return std::string("cannot open the window on the Qt platform \"") + platform + "\"";
    }
    if (const char* x = Env("DISPLAY")) {
        return std::string("cannot open the display ") + x + ": no X server answers there";
    }
    if (const char* wayland = Env("WAYLAND_DISPLAY")) {
        return std::string("cannot reach the Wayland compositor at WAYLAND_DISPLAY=") + wayland;
    }
    return "no display to open the window on";
}

[[noreturn]] void NoWindow(const std::string& why) {
    std::fprintf(stderr, "jiajian: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// While the application object is being made, Qt's warnings about the
// platform are held back and a fatal error becomes the one line above.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) NoWindow(g_whyNoWindow);
}

// What the font check saw, for QT_LOGGING_RULES=jiajian.fonts.debug=true;
// quiet unless asked for.
Q_LOGGING_CATEGORY(lcFonts, "jiajian.fonts", QtInfoMsg)

// Says in one line which packages to install when no font the Qt platform
// sees covers Simplified Chinese, so that the texts would show as boxes. It
// asks the platform's own font database, as the windows' texts do. A
// platform that lists no font at all has no font database to ask: minimal,
// which draws nothing anyway, unless it is started as minimal:enable_fonts.
// There the check cannot tell, and says nothing.
void CheckChineseFont() {
    const QStringList all = QFontDatabase::families();
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    const QString platform = QGuiApplication::platformName();
    if (all.isEmpty()) {
        qCDebug(lcFonts).noquote() << "the platform" << platform
                                   << "lists no fonts: whether one covers Simplified Chinese cannot be told";
        return;
    }
    if (chinese.isEmpty()) {
        std::fputs("jiajian: no font for Simplified Chinese is installed, so the texts show as boxes; "
                   "install one: apt-get install fonts-wqy-zenhei fonts-noto-cjk\n",
                   stderr);
    }
    QString seen = QStringLiteral("the platform %1 lists %2 font families, %3 for Simplified Chinese")
                       .arg(platform)
                       .arg(all.size())
                       .arg(chinese.size());
    if (!chinese.isEmpty()) seen += QStringLiteral(": ") + chinese.join(QStringLiteral(", "));
    qCDebug(lcFonts).noquote() << seen;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::string missing = MissingDisplay(); !missing.empty()) NoWindow(missing);
    g_whyNoWindow = WhyNoWindow();
    // A Wayland desktop that also offers X runs the program on X, where the
    // windows open in their frame position; Wayland places windows itself.
    if (!Env("QT_QPA_PLATFORM") && Env("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");

    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    jiajian::InstallFontSubstitutions();
    CheckChineseFont();

    jiajian::about start;
    start.show();
    // Some window managers do not focus a program's first window by themselves.
    start.activateWindow();
    return app.exec();
}
