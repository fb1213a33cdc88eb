#pragma once

// What the window tests share: an application set up as main sets up the
// program's, showing a window as the pupil finds it, running the event loop
// as the program does, typing Chinese, and reading which faces really draw a
// text and which pixels a picture holds.
//
// Each test class is a program of its own that ends with
// JIAJIAN_WINDOW_TEST_MAIN(TestClass) where Qt Test's QTEST_MAIN would stand.

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <functional>

class QFont;
class QImage;
class QWidget;

namespace jiajian {
struct PointerImage;
}

namespace jiajian::testing {

// What main does with the application before any window opens: the font
// substitutions, and no quitting when the last window closes (the tests open
// and close windows one after another and must go on).
void PrepareApplication();

// The credit texts the program was built with, as the forms have them
// (forms::BuiltCredits), without the captions the about window puts before them.
struct Credits {
    QString author;
    QString maker;
    QString phone;
    QString email;
};
Credits BuiltCredits();

inline const QString kPraiseText = QStringLiteral("您真棒!请继续出题");
inline const QString kEncouragementText = QStringLiteral("没关系,请再试试!");

// Deletes every results window still open. One outlives the practice window
// that opened it, so a test that leaves one open must end it.
void DeleteResultsWindows();

// Shows the window, activates it and waits until it is the active window.
bool ShowActive(QWidget& w);

// What main's app.exec() does: runs the event loop with `start` as its first
// event and returns the status it ends with. A program still running well
// after `start` is ended with kStillRunning, so a fault fails the test
// instead of hanging it.
inline constexpr int kStillRunning = -100;
int RunProgram(const std::function<void()>& start);

// Types text into a widget: key by key where QTest can, as one committed
// text where it cannot (QTest::keyClicks takes only ASCII).
void Type(QWidget* w, const QString& text);

// Holds a key down on a widget as the keyboard does: one press, `repeats`
// auto-repeated presses (each after an auto-repeated release, as X11 sends
// them), then the release.
void HoldKey(QWidget* w, Qt::Key key, int repeats);

// A twip rectangle in pixels, worked out here rather than by the program.
QRect Twips(int left, int top, int width, int height);

// The faces the glyphs of `text` are really drawn with: QFontInfo names the
// requested family even where fallback draws the glyphs.
QList<QRawFont> DrawingFonts(const QFont& font, const QString& text);
QStringList DrawingFamilies(const QFont& font, const QString& text);

// The faces each of the program's font names may be drawn with on Debian,
// best first, and the first of them that is installed.
QStringList FacesFor(const QString& family);
QString ExpectedFace(const QString& family);

// What is wrong with the pointer image a control shows: "" when it is the
// image and hot spot given, else what differs.
QString PointerMismatch(const QWidget* control, const PointerImage& pointer);

// How many pixels of the area pass the test.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test);

// A double-click interval in force for one test.
class DoubleClickInterval {
public:
    explicit DoubleClickInterval(int ms) : m_before(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms);
    }
    ~DoubleClickInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_before); }

private:
    int m_before;
};

}  // namespace jiajian::testing

// QTEST_MAIN with PrepareApplication run first: Qt calls a startup function
// once QTEST_MAIN's QApplication is constructed, before the test object is.
#define JIAJIAN_WINDOW_TEST_MAIN(TestClass)                                   \
    namespace {                                                               \
    void PrepareWindowTestApplication() { jiajian::testing::PrepareApplication(); } \
    }                                                                         \
    Q_COREAPP_STARTUP_FUNCTION(PrepareWindowTestApplication)                  \
    QTEST_MAIN(TestClass)
