// The about window, the program's first: its credit lines, and 继续, which
// hands the program over to the practice window without ever leaving it
// with no window open.

#include "window_test_support.h"

#include "about_window.h"
#include "practice_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <functional>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

// The program itself ends when its last window closes; the test executable
// turns that off, so a test of it turns it back on while it runs.
class QuitOnLastWindowClosed {
public:
    // The flag belongs to the whole application, not to one window, so the object has to stay in
    // scope for the entire RunProgram call.
    QuitOnLastWindowClosed() { QApplication::setQuitOnLastWindowClosed(true); }
    // Sets a fixed false instead of restoring an earlier value, so two of these must not overlap:
    // the end of one would switch the flag off for the other.
    ~QuitOnLastWindowClosed() { QApplication::setQuitOnLastWindowClosed(false); }
    // A copy's destructor would clear the flag while the first object still needs it.
    QuitOnLastWindowClosed(const QuitOnLastWindowClosed&) = delete;
    QuitOnLastWindowClosed& operator=(const QuitOnLastWindowClosed&) = delete;
};

// Hidden windows are still in topLevelWidgets() and add 0, so an about window that is hidden but
// not destroyed does not count.
int VisibleWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible();
    return n;
}

}  // namespace

// Qt Test runs the private slots in the order declared, and calls a slot once for each row that
// its _data partner adds. Each test builds its own about window, so no window state passes from
// one test to the next.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void frame();
    void controls_data();
    void controls();
    void opensWithFocusOnContinue();
    void continueHandsOverToPractice_data();
    void continueHandsOverToPractice();
    void closingEndsProgram_data();
    void closingEndsProgram();
    void screenshot();
};

void AboutWindowTest::frame() {
    about w;
    QVERIFY(ShowActive(w));
    QCOMPARE(w.windowTitle(), QStringLiteral("关于"));
    const QImage image = w.grab().toImage();
    // This point and the next lie near opposite corners of the 428 x 315 client area, clear of the
    // controls: Command1, the lowest, ends at y = (4080 + 375) / 15 = 297, above 300.
    QCOMPARE(QColor(image.pixel(4, 4)), QColor(128, 255, 255));
    QCOMPARE(QColor(image.pixel(420, 300)), QColor(128, 255, 255));
    // No icon of its own: the window system gets none while the program has
    // none either.
    QVERIFY(QGuiApplication::windowIcon().isNull());
    // QWindow::icon() falls back to the application's icon, so this proves something only after
    // the check above. The handle exists because the window has been shown.
    QVERIFY(w.windowHandle()->icon().isNull());
}

void AboutWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QColor>("colour");

    const QString li = "隶书", song = "宋体", hei = "黑体";
    // A default QColor is invalid, which tells controls() to skip the colour check for that row.
    const QColor none;
    const Credits credits = BuiltCredits();
    QTest::newRow("Command1 继续") << "Command1" << Twips(4080, 4080, 1095, 375) << false << "继续" << song
                                 << 12 << none;
    QTest::newRow("Label1 author caption")
        << "Label1" << Twips(1800, 1320, 975, 375) << false << "作者：" << hei << 21 << none;
    QTest::newRow("Label2 author") << "Label2" << Twips(3120, 1320, 975, 375) << false
                                   << credits.author << hei << 21 << none;
    QTest::newRow("Label3 maker") << "Label3" << Twips(1080, 1920, 4335, 495) << false
                                  << credits.maker << hei << 21 << none;
    QTest::newRow("Label4 telephone") << "Label4" << Twips(1320, 2520, 3375, 735) << false
                                      << "电话：" + credits.phone << hei << 21 << none;
    QTest::newRow("Label5 e-mail") << "Label5" << Twips(840, 3120, 4575, 495) << false
                                   << "E-mail:" + credits.email << hei << 21 << none;
    // The only row with autoSize set: the width and height given here are not compared, only the
    // position, 480 / 15 = 32 across and 240 / 15 = 16 down.
    QTest::newRow("Label6 heading") << "Label6" << Twips(480, 240, 4860, 525) << true << "二十以内加减法练习"
                                    << li << 35 << QColor(192, 0, 192);
}

void AboutWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, autoSize);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QColor, colour);

    about w;
    QVERIFY(ShowActive(w));
    // Looked up as a plain QWidget because a row may name a label or a button; the casts below
    // find out which, and one of them stays null.
    auto* control = w.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name + " not found"));
    auto* label = qobject_cast<QLabel*>(control);
    auto* button = qobject_cast<QPushButton*>(control);
    QVERIFY(label || button);
    QCOMPARE(label ? label->text() : button->text(), text);

    // An auto-sized label is as wide as its text in whichever face is installed, so only its
    // corner is fixed; its width must at least hold the whole text.
    if (autoSize) {
        QCOMPARE(control->pos(), rect.topLeft());
        QVERIFY(control->width() >= QFontMetrics(control->font()).horizontalAdvance(text));
    } else {
        QCOMPARE(control->geometry(), rect);
    }

    const QString face = ExpectedFace(family);
    QVERIFY2(!face.isEmpty(), qPrintable("no face installed for " + family));
    // Checks the faces that really draw the glyphs, since a QFont may name a family that is then
    // substituted.
    const QList<QRawFont> drawing = DrawingFonts(control->font(), text);
    // With an empty list the loop below would pass without checking anything.
    QVERIFY(!drawing.isEmpty());
    for (const QRawFont& raw : drawing) {
        QCOMPARE(raw.familyName().toLower(), face.toLower());
        QCOMPARE(qRound(raw.pixelSize()), pixels);
        // The range starts at Normal and stops short of DemiBold, so a Medium face passes and a
        // light or bold one fails.
        QVERIFY(raw.weight() >= QFont::Normal && raw.weight() < QFont::DemiBold);
    }
    QVERIFY(!control->font().underline());

    if (colour.isValid()) {
        // A palette keeps separate colours for active and inactive windows, so the heading could
        // change colour on losing activation if just one were set.
        QCOMPARE(control->palette().color(QPalette::Active, QPalette::WindowText), colour);
        QCOMPARE(control->palette().color(QPalette::Inactive, QPalette::WindowText), colour);
    }
}

void AboutWindowTest::opensWithFocusOnContinue() {
    about w;
    QVERIFY(ShowActive(w));
    auto* go = w.findChild<QPushButton*>("Command1");
    QVERIFY(go);
    // Focus may arrive only after further events are handled, so this polls instead of comparing
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), go);
    QVERIFY(!w.practice());
}

void AboutWindowTest::continueHandsOverToPractice_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void AboutWindowTest::continueHandsOverToPractice() {
    QFETCH(int, key);
    // Declared before the window, so it is destroyed after it and the flag holds for the window's
    // whole life.
    const QuitOnLastWindowClosed asTheProgramDoes;
    about w;
    QVERIFY(ShowActive(w));
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QPointer<SF> practice;
    // A failing QVERIFY or QCOMPARE inside the lambda returns from the lambda alone. This flag,
    // set after the last check there, lets the test function see that all of them were reached.
    bool handedOver = false;

    const int status = RunProgram([&] {
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        practice = w.practice();
        QVERIFY(practice);
        QVERIFY(QTest::qWaitForWindowActive(practice));
        QVERIFY(!w.isVisible());
        QCOMPARE(VisibleWindows(), 1);
        // The program went on through the change of windows.
        QCOMPARE(lastClosed.count(), 0);
        QCOMPARE(QApplication::focusWidget(), practice->findChild<QWidget*>("Text1"));
        handedOver = true;
        // The pupil closes the practice window: now the program ends.
        practice->close();
    });
    QVERIFY(handedOver);
    QCOMPARE(status, 0);
    QCOMPARE(lastClosed.count(), 1);
    QTRY_VERIFY(practice.isNull());  // it deletes itself once closed
    // The about window must report null here, not a dangling pointer to the deleted practice
    // window.
    QVERIFY(!w.practice());
}

void AboutWindowTest::closingEndsProgram_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("close()") << false;
    QTest::newRow("close box") << true;
}

void AboutWindowTest::closingEndsProgram() {
    QFETCH(bool, byCloseBox);
    const QuitOnLastWindowClosed asTheProgramDoes;
    about w;
    QVERIFY(ShowActive(w));
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

    const int status = RunProgram([&] {
        if (byCloseBox) {
            // What the window system sends when the close box is pressed.
            QCloseEvent close;
            // Sent to the QWindow, not to the widget, so the request takes the path of a real one.
            // sendEvent delivers at once and does not take ownership, so the event may live on the
            // stack.
            QCoreApplication::sendEvent(w.windowHandle(), &close);
        } else {
            w.close();
        }
    });
    QCOMPARE(status, 0);
    QVERIFY(!w.isVisible());
    QCOMPARE(lastClosed.count(), 1);
    QVERIFY(!w.practice());
}

void AboutWindowTest::screenshot() {
    about w;
    QVERIFY(ShowActive(w));
    const QImage image = w.grab().toImage();
    // grab() renders in device pixels: at a ratio of 2 the image is 856 x 630.
    QCOMPARE(image.size(), QSize(428, 315) * w.devicePixelRatio());
    // QImage::save creates no directories; mkpath also succeeds when the directory is already
    // there.
    QVERIFY(QDir().mkpath(JIAJIAN_SCREENSHOT_DIR));
    const QString path = QDir(JIAJIAN_SCREENSHOT_DIR).filePath("about.png");
    QVERIFY2(image.save(path), qPrintable(path));
}

JIAJIAN_WINDOW_TEST_MAIN(AboutWindowTest)

#include "about_window_test.moc"
