// The window rules as the pupil meets them on the Qt face: what the guard
// makes of presses, keys and the windows' coming and going, through the
// window system's path (the window's QWindow) as through the controls, and
// which control shows which of the drill's texts.

#include "window_test_support.h"

#include "binding.h"
#include "forms.h"
#include "guard.h"
#include "practice_window.h"
#include "results_window.h"
#include "scripted_random.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

constexpr int kInterval = 300;
constexpr int kPastTheGuard = static_cast<int>(rules::GuardSpan(kInterval)) + 50;

std::unique_ptr<ScriptedRandom> Problems() {
    return std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f});
}

// A key held down as the keyboard sends it, each event to the widget that
// has the focus at that moment (the window that a press opens takes the
// repeats after it; once every window has closed they go nowhere), with the
// events in between handled.
void HoldKeyOnFocus(Qt::Key key, int repeats) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    auto send = [&](bool press, bool repeat) {
        if (QWidget* focus = QApplication::focusWidget()) {
            QTest::simulateEvent(focus, press, key, Qt::NoModifier, text, repeat);
        }
        QTest::qWait(10);
    };
    send(true, false);
    for (int r = 0; r < repeats; ++r) {
        send(false, true);
        send(true, true);
    }
    send(false, false);
}

// The practice window's texts, as the drill reads them.
QStringList Texts(const SF& sf) {
    QStringList texts;
    for (const ViewText which : rules::kViewTexts) texts.append(QString::fromStdString(sf.Text(which)));
    return texts;
}

QPoint Centre(const QWidget* control) { return control->mapTo(control->window(), control->rect().center()); }

}  // namespace

class GuardAdapterTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { DeleteResultsWindows(); }

    // Each text the drill writes shows in the control rules::ControlOf names,
    // and is read back from it.
    void eachTextShowsInItsControl_data() {
        QTest::addColumn<int>("which");
        for (const ViewText which : rules::kViewTexts) {
            QTest::newRow(rules::ControlOf(which).data()) << static_cast<int>(which);
        }
    }
    void eachTextShowsInItsControl() {
        QFETCH(int, which);
        const auto text = static_cast<ViewText>(which);
        SF sf(Problems());
        QVERIFY(ShowActive(sf));
        sf.Text3->setFocus();  // the answer box is written at once only with the focus
        sf.SetText(text, "17");
        auto* control = sf.findChild<QWidget*>(QString::fromUtf8(rules::ControlOf(text).data()));
        QVERIFY(control);
        const auto* box = qobject_cast<QLineEdit*>(control);
        const auto* label = qobject_cast<QLabel*>(control);
        QCOMPARE(box ? box->text() : label->text(), QStringLiteral("17"));
        QCOMPARE(sf.Text(text), std::string("17"));
        for (const ViewText other : rules::kViewTexts) {
            if (other != text) QVERIFY(sf.Text(other) != "17");
        }
    }

    // While the guard holds, a press on a control does nothing: no button
    // is pressed and the focus stays where it was, whether the press comes
    // through the window system or straight to the control. Once the guard
    // is over the same press acts.
    void anIgnoredPressDoesNothing_data() {
        QTest::addColumn<bool>("throughWindow");
        QTest::addColumn<QString>("control");
        for (const bool throughWindow : {true, false}) {
            const char* path = throughWindow ? "through the window" : "to the control";
            QTest::addRow("出题, %s", path) << throughWindow << "Command1";
            QTest::addRow("第二个数, %s", path) << throughWindow << "Text2";
        }
    }
    void anIgnoredPressDoesNothing() {
        QFETCH(bool, throughWindow);
        QFETCH(QString, control);
        const DoubleClickInterval interval(kInterval);
        SF sf(Problems());
        QVERIFY(ShowActive(sf));
        QTRY_COMPARE(QApplication::focusWidget(), sf.Text1);
        QWidget* target = sf.findChild<QWidget*>(control);
        auto click = [&] {
            if (throughWindow) {
                QTest::mouseClick(sf.windowHandle(), Qt::LeftButton, {}, Centre(target));
            } else {
                QTest::mouseClick(target, Qt::LeftButton);
            }
        };
        click();
        QCOMPARE(QApplication::focusWidget(), sf.Text1);
        QCOMPARE(sf.Label8->text(), QString());

        QTest::qWait(kPastTheGuard);
        click();
        if (control == QStringLiteral("Command1")) {
            QCOMPARE(sf.Label8->text(), QStringLiteral("第 1题"));
        } else {
            QCOMPARE(QApplication::focusWidget(), target);
        }
    }

    // The window beneath becomes active as the active window above it goes,
    // while the second press of a double click may already be on its way:
    // that press is not taken, however the window system times the
    // activation against it.
    void theWindowBeneathTakesNoPressAsTheOneAboveGoes() {
        const DoubleClickInterval interval(kInterval);
        SF sf(Problems());
        QVERIFY(ShowActive(sf));
        QTest::qWait(kPastTheGuard);
        QTest::mouseClick(sf.Command1, Qt::LeftButton);
        QTest::mouseClick(sf.Command3, Qt::LeftButton);
        const QPointer<cj> results = sf.results();
        QVERIFY(results);
        QVERIFY(QTest::qWaitForWindowActive(results));
        QTest::qWait(kPastTheGuard);
        QTest::mouseClick(results->windowHandle(), Qt::LeftButton, {}, Centre(results->Command1));  // 继续做题
        // The second press, on 出题 of the practice window, before it is
        // active again; the button is still down over it as it becomes active.
        QCursor::setPos(sf.Command1->mapToGlobal(sf.Command1->rect().center()));
        QTest::mousePress(sf.windowHandle(), Qt::LeftButton, {}, Centre(sf.Command1));
        QVERIFY(QTest::qWaitForWindowActive(&sf));
        QTest::mouseRelease(sf.windowHandle(), Qt::LeftButton, {}, Centre(sf.Command1));
        QVERIFY(!results || !results->isVisible());
        QCOMPARE(sf.Label8->text(), QStringLiteral("第 1题"));

        QTest::qWait(kPastTheGuard);
        QTest::mouseClick(sf.windowHandle(), Qt::LeftButton, {}, Centre(sf.Command1));
        QCOMPARE(sf.Label8->text(), QStringLiteral("第 2题"));
    }

    // Enter or Space held on 退出 opens 成绩 once, with one report, however
    // many times the key repeats; held on 成绩's 退出 it ends the program.
    void aHeldKeyPressesOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("onResults");
        for (const bool onResults : {false, true}) {
            for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
                for (const int repeats : {3, 4}) {
                    QTest::addRow("%s's 退出, key %x, %d repeats", onResults ? "成绩" : "练习", key, repeats)
                        << key << repeats << onResults;
                }
            }
        }
    }
    void aHeldKeyPressesOnce() {
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(bool, onResults);
        SF sf(Problems());
        QVERIFY(ShowActive(sf));
        QTest::mouseClick(sf.Command1, Qt::LeftButton);
        if (onResults) {
            QTest::mouseClick(sf.Command3, Qt::LeftButton);
            QVERIFY(sf.results());
            QVERIFY(QTest::qWaitForWindowActive(sf.results()));
            sf.results()->Command2->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), sf.results()->Command2);
            QCOMPARE(RunProgram([&] { HoldKeyOnFocus(Qt::Key(key), repeats); }), 0);
            QVERIFY(!sf.isVisible());
            return;
        }
        sf.Command3->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), sf.Command3);
        HoldKeyOnFocus(Qt::Key(key), repeats);
        const QPointer<cj> results = sf.results();
        QVERIFY(results);
        QTRY_VERIFY(results->isActiveWindow());
        QTest::qWait(50);
        QVERIFY(results && results->isVisible());
        QCOMPARE(results->writtenLines().size(), 8);  // one report
    }

    // Enter and Escape in any of the three boxes, before 出题 or after it,
    // press nothing and change nothing.
    void enterAndEscapeInTheBoxesDoNothing_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("problemSet");
        QTest::addColumn<int>("key");
        for (const bool problemSet : {false, true}) {
            for (const char* box : {"Text1", "Text2", "Text3"}) {
                for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
                    QTest::addRow("%s %s, key %x", box, problemSet ? "after 出题" : "before 出题", key)
                        << QString::fromLatin1(box) << problemSet << key;
                }
            }
        }
    }
    void enterAndEscapeInTheBoxesDoNothing() {
        QFETCH(QString, box);
        QFETCH(bool, problemSet);
        QFETCH(int, key);
        SF sf(Problems());
        QVERIFY(ShowActive(sf));
        if (problemSet) QTest::mouseClick(sf.Command1, Qt::LeftButton);
        auto* target = sf.findChild<QLineEdit*>(box);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        const QStringList before = Texts(sf);
        HoldKeyOnFocus(Qt::Key(key), 0);
        QCOMPARE(Texts(sf), before);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(sf.isVisible());
        QVERIFY(!sf.results());
    }
};

JIAJIAN_WINDOW_TEST_MAIN(GuardAdapterTest)
#include "guard_adapter_test.moc"
