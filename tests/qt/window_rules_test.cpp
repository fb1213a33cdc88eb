// The slips a child makes, and the desktops a school has: a double click
// that would land its second click on the next window, the practice window
// closed while the results are open, pastes far beyond any answer, an
// auto-size label that must shrink back, and a screen smaller than a window.

#include "window_test_support.h"

#include "about_window.h"
#include "forms.h"
#include "guard.h"
#include "practice_window.h"
#include "results_window.h"
#include "scripted_random.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <fstream>
#include <memory>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

constexpr int kInterval = 300;
constexpr int kSlack = static_cast<int>(rules::GuardSpan(kInterval)) - kInterval;  // the guard's allowance for a late second click

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

int ResultOf(const SF& sf) {
    const int a = static_cast<int>(sf.state.a.toDouble());
    const int b = static_cast<int>(sf.state.b.toDouble());
    return sf.Label1->text() == QStringLiteral("+") ? a + b : a - b;
}

}  // namespace

class WindowRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void secondClickOfADoubleClickPressesNothing_data();
    void secondClickOfADoubleClickPressesNothing();
    void guardLastsTheIntervalAndAQuarter_data();
    void guardLastsTheIntervalAndAQuarter();
    void guardStartsAgainWhenTheWindowBecomesActiveAgain();
    void aPressThatActivatesTheWindowActs();
    void closeRequestsWaitOutTheGuard();
    void windowWithoutTaskbarButtonDoesNotStayMinimised();
    void keysWorkAtOnce();
    void resultsStayWhenPracticeCloses();
    void hugePastesAreCutAndStayQuick_data();
    void hugePastesAreCutAndStayQuick();
    void feedbackLabelGrowsAndShrinks();
    void windowsFitASmallScreen();
};

void WindowRulesTest::secondClickOfADoubleClickPressesNothing_data() {
    QTest::addColumn<bool>("problemSet");
    QTest::newRow("继续 then 退出 with no problem set") << false;
    QTest::newRow("退出 then the results window's 退出") << true;
}

// The first click opens the next window at the same place; the second lands
// on its button under the pointer, which must not press. A click once the
// interval has passed presses as ever.
void WindowRulesTest::secondClickOfADoubleClickPressesNothing() {
    QFETCH(bool, problemSet);
    const DoubleClickInterval interval(kInterval);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    QWidget* window = &sf;
    QPushButton* next = sf.Command3;  // 退出: ends the program with no problem set
    if (problemSet) {
        QVERIFY(ShowActive(sf));
        QTest::qWait(kInterval + kSlack + 50);
        QTest::mouseClick(sf.Command1, Qt::LeftButton);
        QTest::mouseClick(sf.Command3, Qt::LeftButton);  // opens cj over SF
        QVERIFY(sf.results());
        QVERIFY(QTest::qWaitForWindowActive(sf.results()));
        window = sf.results();
        next = sf.results()->Command2;  // its 退出 ends the program
    } else {
        sf.show();  // as about's 继续 shows it
    }
    QPointer<QWidget> guarded = window;
    QTest::mouseClick(next, Qt::LeftButton, {}, {}, 60);
    QTest::mouseDClick(next, Qt::LeftButton);
    QVERIFY(guarded && guarded->isVisible());

    QTest::qWait(kInterval + kSlack + 50);
    QCOMPARE(RunProgram([&] { QTest::mouseClick(next, Qt::LeftButton); }), 0);
    QVERIFY(!sf.isVisible());
}

// What the window system sends when the close box is pressed.
void CloseBox(QWidget* window) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}
void CloseBox(QWidget& window) { CloseBox(&window); }

// Waits until the timer has run for that long.
void WaitUntil(const QElapsedTimer& timer, qint64 ms) {
    while (timer.elapsed() < ms) QTest::qWait(5);
}

void WindowRulesTest::guardLastsTheIntervalAndAQuarter_data() {
    QTest::addColumn<int>("tenths");  // of the double-click interval after the window became active
    QTest::addColumn<bool>("taken");
    QTest::newRow("a slow double click's second click") << 9 << false;
    QTest::newRow("a second click handed over late") << 11 << false;
    QTest::newRow("a click once the interval and a quarter have passed") << 14 << true;
}

// One click on 出题 at a moment after the window appeared and became active,
// with a double-click interval long enough that the moments stand apart on a
// busy machine.
void WindowRulesTest::guardLastsTheIntervalAndAQuarter() {
    QFETCH(int, tenths);
    QFETCH(bool, taken);
    constexpr int kLong = 800;
    const DoubleClickInterval interval(kLong);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    QElapsedTimer sinceActive;  // started no earlier than the guard
    sinceActive.start();
    WaitUntil(sinceActive, kLong * tenths / 10);
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    const qint64 clickedAt = sinceActive.elapsed();
    if (!taken) {
        QVERIFY2(clickedAt < rules::GuardSpan(kLong), qPrintable(QString("clicked only after %1 ms").arg(clickedAt)));
    }
    QCOMPARE(sf.Label8->text(), taken ? QStringLiteral("第 1题") : QString());
}

// The window beneath comes back when the one above closes (or the pupil
// switches to it): the guard starts again, as after it appeared.
void WindowRulesTest::guardStartsAgainWhenTheWindowBecomesActiveAgain() {
    const DoubleClickInterval interval(kInterval);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    QTest::qWait(kInterval + kSlack + 50);
    QWidget other;
    QVERIFY(ShowActive(other));
    other.hide();
    sf.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    QCOMPARE(sf.Label8->text(), QString());
    QTest::qWait(kInterval + kSlack + 50);
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    QCOMPARE(sf.Label8->text(), QStringLiteral("第 1题"));
}

// The window system activates a window on the press that it hands on to the
// window after: an activation with the button held over the window is the
// pupil's own click, which acts. Here the button is held over SF's place
// while SF is made active, as on a desktop that activates before it
// delivers the press.
void WindowRulesTest::aPressThatActivatesTheWindowActs() {
    const DoubleClickInterval interval(kInterval);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    QWidget other;
    other.setGeometry(sf.geometry());
    QVERIFY(ShowActive(other));
    QTest::qWait(kInterval + kSlack + 50);
    const QPoint onButton = sf.Command1->mapToGlobal(sf.Command1->rect().center());
    QCursor::setPos(onButton);
    const QPoint onOk = other.mapFromGlobal(onButton);
    QTest::mousePress(other.windowHandle(), Qt::LeftButton, {}, onOk);
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);
    sf.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&sf));
    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, onOk);
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    QCOMPARE(sf.Label8->text(), QStringLiteral("第 1题"));
}

// The close box (and Alt+F4) reaches a window as the window system's close
// request: a close event sent to its QWindow. The second click of a double click on 成绩's close box lands on
// SF's, which lies beneath at the same place and has just become active
// again: not taken. Later it is, and the program's own closing never waits.
void WindowRulesTest::closeRequestsWaitOutTheGuard() {
    const DoubleClickInterval interval(kInterval);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    CloseBox(sf);
    QVERIFY(sf.isVisible());
    QTest::qWait(kInterval + kSlack + 50);
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    QTest::mouseClick(sf.Command3, Qt::LeftButton);  // 成绩 over SF
    const QPointer<cj> results = sf.results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));
    CloseBox(results);
    QVERIFY(results && results->isVisible());
    QTest::qWait(kInterval + kSlack + 50);
    CloseBox(results);
    QTRY_VERIFY(!results || !results->isVisible());

    sf.activateWindow();  // as the window manager hands the focus back
    QVERIFY(QTest::qWaitForWindowActive(&sf));
    CloseBox(sf);
    QVERIFY(sf.isVisible());
    sf.close();
    QVERIFY(!sf.isVisible());
    DeleteResultsWindows();
}

// openbox offers a minimise button whatever the frame hints say; the about
// window has no taskbar button to come back by, so it does not stay
// minimised. The practice window, which has one, does.
void WindowRulesTest::windowWithoutTaskbarButtonDoesNotStayMinimised() {
    about start;
    QVERIFY(ShowActive(start));
    start.showMinimized();
    QTRY_VERIFY(!start.isMinimized());
    QVERIFY(start.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&start));

    SF practice;
    QVERIFY(ShowActive(practice));
    practice.showMinimized();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(practice.isMinimized());
}

// Keys and a screen reader's press act at once: the guard is for the mouse.
void WindowRulesTest::keysWorkAtOnce() {
    const DoubleClickInterval interval(kInterval);
    about start;
    QVERIFY(ShowActive(start));
    QTest::keyClick(start.Command1, Qt::Key_Space);
    QPointer<SF> practice = start.practice();
    QVERIFY(practice);
    QVERIFY(QTest::qWaitForWindowActive(practice));
    practice->Command1->click();  // what the accessible press action does
    QCOMPARE(practice->Label8->text(), QStringLiteral("第 1题"));
    practice->Command1->setFocus();
    QTest::keyClick(practice->Command1, Qt::Key_Return);
    QCOMPARE(practice->Label8->text(), QStringLiteral("第 2题"));
    delete practice.data();
}

// The results window keeps its report and its counters when SF closes, and
// the program ends once it closes too.
void WindowRulesTest::resultsStayWhenPracticeCloses() {
    auto* sf = new SF(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
    sf->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(ShowActive(*sf));
    QTest::mouseClick(sf->Command1, Qt::LeftButton);
    sf->Text3->setText(QString::number(ResultOf(*sf)));
    QTest::mouseClick(sf->Command2, Qt::LeftButton);
    QTest::mouseClick(sf->Command3, Qt::LeftButton);
    const QPointer<cj> results = sf->results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));

    QPointer<SF> practice = sf;
    sf->close();  // its close box
    QTRY_VERIFY(practice.isNull());
    QVERIFY(results && results->isVisible());
    QCOMPARE(results->writtenLines().mid(2, 4),
             QStringList({"  总计:  1", "  正确:  1", "  错误:  0", "  得分:  100"}));

    // Becoming active again writes a further report with the counters as
    // they were.
    QWidget other;
    QVERIFY(ShowActive(other));
    other.hide();
    results->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(results));
    QCOMPARE(results->writtenLines().size(), 16);
    QCOMPARE(results->writtenLines().mid(10, 4),
             QStringList({"  总计:  1", "  正确:  1", "  错误:  0", "  得分:  100"}));
    QCOMPARE(results->Label1->text(), QStringLiteral("祝贺您得了满分!"));

    // 继续做题 closes it; no window is left, so the program ends.
    QApplication::setQuitOnLastWindowClosed(true);
    const int status = RunProgram([&] { QTest::keyClick(results->Command1, Qt::Key_Space); });
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(status, 0);
    QTRY_VERIFY(results.isNull());
}

void WindowRulesTest::hugePastesAreCutAndStayQuick_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("how");
    QTest::newRow("Text1 first number, Ctrl+V") << "Text1" << "keys";
    QTest::newRow("Text2 second number, Ctrl+V") << "Text2" << "keys";
    QTest::newRow("Text3 answer, Ctrl+V") << "Text3" << "keys";
    QTest::newRow("Text3 answer, the context menu's Paste") << "Text3" << "menu";
    QTest::newRow("Text3 answer, dropped") << "Text3" << "drop";
}

// Ten million characters: cut at the megabyte a box takes, the answer still
// judged by its leading number, and the memory given back once 出题 empties
// the boxes.
void WindowRulesTest::hugePastesAreCutAndStayQuick() {
    QFETCH(QString, box);
    QFETCH(QString, how);
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f, 0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    auto* target = sf.findChild<QLineEdit*>(box);
    QVERIFY(target);
    const long before = ResidentKilobytes();

    const QString digits = box == QStringLiteral("Text3") ? QString::number(ResultOf(sf)) : QStringLiteral("9");
    QString pasted = digits + QString(10'000'000, QLatin1Char('x'));
    QApplication::clipboard()->setText(pasted);
    target->setFocus();
    target->selectAll();
    if (how == QStringLiteral("keys")) {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QStringLiteral("menu")) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &menuEvent);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QLineEdit::tr("&Paste"))) paste = action;
        }
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else {
        target->clear();
        QMimeData data;
        data.setText(pasted);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the box: the application passes a drop on only while
        // a drag of its own is under way.
        static_cast<QObject*>(target)->event(&drop);
    }
    QCOMPARE(target->text().size(), forms::kTextBoxCharacters);
    QVERIFY(target->text().startsWith(digits + QLatin1Char('x')));
    QTest::keyClick(target, Qt::Key_End);
    QTest::keyClick(target, Qt::Key_1);  // full: the key is taken as nothing
    QCOMPARE(target->text().size(), forms::kTextBoxCharacters);
    target->repaint();

    QTest::mouseClick(sf.Command2, Qt::LeftButton);
    QCOMPARE(sf.Label7->text(), box == QStringLiteral("Text3") ? kPraiseText : kEncouragementText);
    pasted.clear();
    pasted.squeeze();
    QApplication::clipboard()->clear();
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    sf.Text1->setText(QString());
    sf.Text2->setText(QString());
    sf.repaint();
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(before);  // AddressSanitizer keeps freed memory in quarantine
#else
    const long after = ResidentKilobytes();
    QVERIFY2(after - before < 8 * 1024, qPrintable(QString("resident memory grew by %1 KiB").arg(after - before)));
#endif
}

void WindowRulesTest::feedbackLabelGrowsAndShrinks() {
    SF sf(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f, 0.3f, 0.2f, 0.1f}));
    QVERIFY(ShowActive(sf));
    const QSize empty = sf.Label7->size();
    QCOMPARE(empty, QSize(18, 35));  // 270 x 525 twips
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    sf.Text3->setText(QStringLiteral("99"));
    QTest::mouseClick(sf.Command2, Qt::LeftButton);
    QCOMPARE(sf.Label7->text(), kEncouragementText);
    QVERIFY(sf.Label7->width() > 200);
    QVERIFY(sf.Label7->width() >= sf.Label7->sizeHint().width());
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    QVERIFY(sf.Label7->text().isEmpty());
    QCOMPARE(sf.Label7->size(), empty);
}

// Run on screens of 500 x 380 and 320 x 240 by qt.WindowRulesTest.*
// (the offscreen platform's screen configuration): every window is moved
// just enough to lie on the screen, or as far as it can, so that 继续 and
// the caption can be reached. Where the frame fits, it stays at 99, 90.
void WindowRulesTest::windowsFitASmallScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect framePosition(99, 90, 428, 315);
    auto fits = [&](QWidget& window) {
        const QRect frame = window.frameGeometry();
        if (window.geometry() == framePosition) return screen.contains(frame);
        // Moved only as far as needed: against the right and bottom edges
        // where the window is smaller than the screen, else against the top
        // and left, where the caption and the first controls are.
        const bool xRight = frame.width() <= screen.width() && frame.right() == screen.right();
        const bool xLeft = frame.width() > screen.width() && frame.left() == screen.left();
        const bool yBottom = frame.height() <= screen.height() && frame.bottom() == screen.bottom();
        const bool yTop = frame.height() > screen.height() && frame.top() == screen.top();
        return (xRight || xLeft) && (yBottom || yTop) && window.size() == framePosition.size();
    };
    about start;
    QVERIFY(ShowActive(start));
    QVERIFY2(fits(start), qPrintable(QString("about at %1,%2").arg(start.x()).arg(start.y())));
    if (screen.width() >= 1000) QCOMPARE(start.geometry(), framePosition);
    SF practice;
    QVERIFY(ShowActive(practice));
    QCOMPARE(practice.geometry(), start.geometry());
    cj results(practice.state);
    QVERIFY(ShowActive(results));
    QCOMPARE(results.geometry(), start.geometry());
}

JIAJIAN_WINDOW_TEST_MAIN(WindowRulesTest)
#include "window_rules_test.moc"
