/*
 * Shared helpers for window tests: they set application-wide defaults, bring windows up, feed them
 * keys, run the event loop to its exit status, and compare fonts, pointers and pixels with what is
 * expected. PrepareApplication changes state that the whole process shares, so a test that needs
 * another setting has to put it back afterwards. The comparing helpers hand back a value or a
 * description and leave the verdict to the calling test.
 */
#include "window_test_support.h"

#include "forms.h"
#include "frame.h"
#include "pointers.h"
#include "results_window.h"

#include <QApplication>
#include <QStyleHints>
#include <QCursor>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace jiajian::testing {

Credits BuiltCredits() {
    const forms::Credits built = forms::BuiltCredits();
    return {ToQString(built.author), ToQString(built.maker), ToQString(built.phone), ToQString(built.email)};
}

void PrepareApplication() {
    InstallFontSubstitutions();
    // Tests close their windows again and again in one process; a test about the program's end
    // turns this on for itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window takes no mouse press for the double-click interval after it
    // appears; WindowRulesTest tests that on its own, and everywhere else a
    // click right after a window opens is meant as a click.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
}

void DeleteResultsWindows() {
    // topLevelWidgets returns a list of its own, so deleting a window does not disturb the loop.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<cj*>(window)) delete window;
    }
}

bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// The action runs from a zero timer, thus inside exec, because a quit or exit called before the
// loop starts has no effect. If the loop is still going ten seconds after the action returns, the
// guard ends it with kStillRunning.
int RunProgram(const std::function<void()>& start) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(kStillRunning); });
    QTimer::singleShot(0, qApp, [&] {
        start();
        guard.start(10'000);
    });
    return QApplication::exec();
}

void Type(QWidget* w, const QString& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    if (ascii) {
        QTest::keyClicks(w, text);
    } else {
        // keyClicks finds keys by Latin-1 code, which Chinese characters lack, so such text goes
        // as one key event carrying the whole string.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
    }
}

void HoldKey(QWidget* w, Qt::Key key, int repeats) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QTest::simulateEvent(w, true, key, Qt::NoModifier, text, false);
    for (int r = 0; r < repeats; ++r) {
        // An auto-repeat is a release and a press, both flagged as repeats; with 2 repeats the
        // widget sees three presses, and only the last release is unflagged.
        QTest::simulateEvent(w, false, key, Qt::NoModifier, text, true);
        QTest::simulateEvent(w, true, key, Qt::NoModifier, text, true);
    }
    QTest::simulateEvent(w, false, key, Qt::NoModifier, text, false);
}

// Fifteen twips make a pixel at 96 dpi; the division drops remainders, so 270 x 525 becomes 18 x
// 35.
QRect Twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

QList<QRawFont> DrawingFonts(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QRawFont> fonts;
    // Text that one font cannot cover is split into runs, each with the font really used.
    for (const QGlyphRun& run : layout.glyphRuns()) fonts.append(run.rawFont());
    return fonts;
}

QStringList DrawingFamilies(const QFont& font, const QString& text) {
    QStringList families;
    for (const QRawFont& face : DrawingFonts(font, text)) families.append(face.familyName());
    families.removeDuplicates();
    return families;
}

QStringList FacesFor(const QString& family) {
    if (family == QStringLiteral("隶书")) return {"LXGW WenKai", "AR PL UKai CN"};
    if (family == QStringLiteral("宋体")) return {"AR PL UMing CN", "Noto Serif CJK SC"};
    if (family == QStringLiteral("黑体")) return {"WenQuanYi Zen Hei", "Noto Sans CJK SC"};
    return {};
}

QString ExpectedFace(const QString& family) {
    // The order is the preference: the first installed face wins, and none gives an empty string.
    for (const QString& face : FacesFor(family)) {
        if (QFontDatabase::hasFamily(face)) return face;
    }
    return {};
}

QString PointerMismatch(const QWidget* control, const PointerImage& pointer) {
    const QCursor cursor = control->cursor();
    if (cursor.shape() != Qt::BitmapCursor) return QStringLiteral("not an image of its own");
    const QImage image(QString::fromUtf8(pointer.resource));
    if (image.isNull()) return QStringLiteral("no image at ") + QString::fromUtf8(pointer.resource);
    // Images of different formats compare unequal, so both are converted first.
    if (cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32) !=
        image.convertToFormat(QImage::Format_ARGB32)) {
        return QStringLiteral("another image than ") + QString::fromUtf8(pointer.resource);
    }
    if (cursor.hotSpot() != QPoint(pointer.hotX, pointer.hotY)) {
        return QStringLiteral("hot spot at %1, %2").arg(cursor.hotSpot().x()).arg(cursor.hotSpot().y());
    }
    return {};
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int count = 0;
    // Clipping keeps pixelColor within the image; an area wholly outside counts 0.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(image.pixelColor(x, y))) ++count;
    return count;
}

}  // namespace jiajian::testing
