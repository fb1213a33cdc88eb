// The results window, cj: the report it writes at every activation from the
// counters as they are then, the rating in Label1, the sky it writes on, and
// its two buttons.

#include "window_test_support.h"

#include "frame.h"
#include "pointers.h"
#include "practice.h"
#include "results_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <functional>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

const QColor kGrey{192, 192, 192};
const QString kSkyResource = QStringLiteral(":/assets/sky.png");

// Where the window's report text goes: the left part of the client area,
// which the longest report line stays within.
constexpr int kTextWidth = 220;
// A part of the client area that neither the report, the rating nor the
// buttons cover.
const QRect kBareSky{250, 0, 170, 120};

const QStringList kHeading{QStringLiteral("         您的成绩为:"), QStringLiteral("     ----------------")};

QStringList Report(const char* total, const char* right, const char* wrong, const char* score) {
    return kHeading + QStringList{QStringLiteral("  总计: ") + QLatin1String(total),
                                  QStringLiteral("  正确: ") + QLatin1String(right),
                                  QStringLiteral("  错误: ") + QLatin1String(wrong),
                                  QStringLiteral("  得分: ") + QLatin1String(score), QString(), QString()};
}

bool Red(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }

// Pixels of the written report: clearly darker than the sky at the same
// place (thin strokes such as the dashes come out blended with the sky).
int TextPixels(const QImage& picture, const QRect& area) {
    static const QImage sky(kSkyResource);
    int count = 0;
    const QRect inside = area & picture.rect() & sky.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(picture.pixel(x, y)) + 40 < qGray(sky.pixel(x, y))) ++count;
    return count;
}

// Pixels clearly lighter than the sky at the same place: letters drawn
// on a background of their own would leave them.
int LighterPixels(const QImage& picture, const QRect& area) {
    static const QImage sky(kSkyResource);
    int count = 0;
    const QRect inside = area & picture.rect() & sky.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(picture.pixel(x, y)) > qGray(sky.pixel(x, y)) + 40) ++count;
    return count;
}

// The darkest pixel's brightest channel: near 0 where black letters are.
int Darkest(const QImage& picture, const QRect& area) {
    int darkest = 255;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            darkest = std::min(darkest, std::max({c.red(), c.green(), c.blue()}));
        }
    return darkest;
}

// What the window shows on screen: its backing store, as last painted.
QImage OnScreen(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The results window over a window beneath it (standing in for the practice
// window), with counters the test sets.
struct Fixture {
    PracticeState counters;
    QWidget beneath;
    cj window{counters, &beneath};
    QPushButton* command1 = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    QPushButton* command2 = window.findChild<QPushButton*>(QStringLiteral("Command2"));
    QLabel* label1 = window.findChild<QLabel*>(QStringLiteral("Label1"));

    Fixture() {
        beneath.setObjectName(QStringLiteral("beneath"));
        beneath.setGeometry(60, 60, 500, 380);
    }
    void setCounters(int problems, std::int64_t right) {
        counters.cz = Value::Int16(static_cast<std::int16_t>(problems));
        counters.c1 = right;
    }
    bool found() const { return command1 && command2 && label1; }
    // The height of one written line: the window's default font.
    int lineHeight() const { return QFontMetrics(window.font()).height(); }
    QRect band(int line) const { return {0, line * lineHeight(), kTextWidth, lineHeight()}; }
};

}  // namespace

class ResultsWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void controlsOfTheResultsWindow() {
        Fixture f;
        QVERIFY(f.found());
        QCOMPARE(f.window.windowTitle(), QStringLiteral("成绩"));
        QVERIFY(!f.window.testAttribute(Qt::WA_SetWindowIcon));
        QCOMPARE(f.window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());

        QCOMPARE(f.command1->geometry(), QRect(48, 256, 73, 33));
        QCOMPARE(f.command2->geometry(), QRect(272, 256, 68, 35));
        QCOMPARE(f.label1->geometry(), QRect(48, 136, 313, 49));

        const std::tuple<QPushButton*, QString, const PointerImage*> buttons[] = {
            {f.command1, QStringLiteral("继续做题"), &kBrush},
            {f.command2, QStringLiteral("退出"), &kExit},
        };
        for (const auto& [button, caption, pointer] : buttons) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), caption);
            QCOMPARE(PointerMismatch(button, *pointer), QString());
        }

        // The rating: 隶书 26.25 pt, drawn by a face the substitution names.
        QCOMPARE(f.label1->font().pixelSize(), 35);
        QCOMPARE(f.label1->font().weight(), QFont::Normal);
        const QStringList drawn = DrawingFamilies(f.label1->font(), QStringLiteral("祝贺您得了满分请继续努力"));
        QVERIFY(!drawn.isEmpty());
        const QStringList li{"LXGW WenKai", "霞鹜文楷", "AR PL UKai CN"};
        for (const QString& family : drawn) QVERIFY2(li.contains(family, Qt::CaseInsensitive), qPrintable(family));

        // Nothing is written before the window is first active.
        QVERIFY(f.window.writtenLines().isEmpty());
        QVERIFY(f.label1->text().isEmpty());
    }

    // The counters are read when the window becomes active, not when it is
    // made; the window changes none of them.
    void reportFromTheCountersAtActivation_data() {
        QTest::addColumn<int>("problems");
        QTest::addColumn<int>("right");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rating");
        QTest::newRow("5 of 5 is full marks") << 5 << 5 << Report(" 5", " 5", " 0", " 100")
                                              << QStringLiteral("祝贺您得了满分!");
        QTest::newRow("9 of 10 scores 90") << 10 << 9 << Report(" 10", " 9", " 1", " 90")
                                           << QStringLiteral("     您真棒!   ");
        QTest::newRow("6 of 7 scores 85") << 7 << 6 << Report(" 7", " 6", " 1", " 85")
                                          << QStringLiteral("  请更进一步!");
        QTest::newRow("0 of 3 scores 0") << 3 << 0 << Report(" 3", " 0", " 3", " 0")
                                         << QStringLiteral("  请继续努力!");
    }
    void reportFromTheCountersAtActivation() {
        QFETCH(int, problems);
        QFETCH(int, right);
        QFETCH(QStringList, lines);
        QFETCH(QString, rating);
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(problems, right);

        QVERIFY(ShowActive(f.window));
        QTRY_COMPARE(f.window.writtenLines(), lines);
        // What a screen reader speaks as the window becomes active: the
        // report without its row of hyphens, then the rating.
        const QStringList spoken{QStringLiteral("您的成绩为:"), lines.at(2).trimmed(), lines.at(3).trimmed(),
                                 lines.at(4).trimmed(), lines.at(5).trimmed(), rating.trimmed()};
        QCOMPARE(f.window.accessibleDescription(), spoken.join(QLatin1Char(' ')));
        QCOMPARE(f.label1->text(), rating);
        QCOMPARE(QAccessible::queryAccessibleInterface(f.label1)->text(QAccessible::Name), rating);
        QCOMPARE(f.counters.cz, Value::Int16(static_cast<std::int16_t>(problems)));
        QCOMPARE(f.counters.c1, std::int64_t{right});
    }

    // A further activation writes a further report below the first, from the
    // counters as they are then; losing the activation writes nothing.
    void everyActivationWritesBelowThePreviousReport() {
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(5, 5);
        QVERIFY(ShowActive(f.beneath));
        QVERIFY(ShowActive(f.window));
        const QStringList first = Report(" 5", " 5", " 0", " 100");
        QTRY_COMPARE(f.window.writtenLines(), first);

        QVERIFY(ShowActive(f.beneath));
        QVERIFY(!f.window.isActiveWindow());
        QCOMPARE(f.window.writtenLines(), first);

        f.setCounters(6, 5);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const QStringList both = first + Report(" 6", " 5", " 1", " 83");
        QTRY_COMPARE(f.window.writtenLines(), both);
        // A screen reader speaks the newest report alone.
        QCOMPARE(f.window.accessibleDescription(),
                 QStringLiteral("您的成绩为: 总计:  6 正确:  5 错误:  1 得分:  83 请更进一步!"));
        QCOMPARE(f.label1->text(), QStringLiteral("  请更进一步!"));

        // Both reports are on the window's surface on screen (not only in a
        // fresh rendering), one line below the other.
        QTRY_VERIFY(TextPixels(OnScreen(f.window), f.band(8)) > 10);
        const QImage picture = OnScreen(f.window);
        QCOMPARE(picture.size(), f.window.size());
        for (int line = 0; line < 10; ++line) {
            const int dark = TextPixels(picture, f.band(line));
            if (both.at(line).isEmpty())
                QVERIFY2(dark == 0, qPrintable(QStringLiteral("line %1: %2").arg(line).arg(dark)));
            else
                QVERIFY2(dark > 10, qPrintable(QStringLiteral("line %1: %2").arg(line).arg(dark)));
        }
        // Written from the left edge: the lines that start with two blanks
        // have letters within the first 20 pixels.
        for (int line : {2, 3, 4, 5, 10, 11, 12, 13})
            QVERIFY2(TextPixels(picture, f.band(line).adjusted(0, 0, 20 - kTextWidth, 0)) > 0,
                     qPrintable(QString::number(line)));
    }

    // The sky, unscaled from the top-left corner and cut off, the rating in
    // red inside Label1, the report in dark letters above it.
    void pictureOverFullMarks() {
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(5, 5);
        QVERIFY(ShowActive(f.window));
        QTRY_COMPARE(f.window.writtenLines().size(), 8);
        const QImage picture = f.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(428, 315));

        const QImage sky = QImage(kSkyResource).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(sky.size(), QSize(640, 480));
        QCOMPARE(picture.copy(kBareSky), sky.copy(kBareSky));
        QSet<QRgb> colours;
        int blue = 0;
        int white = 0;
        for (int y = 0; y < kBareSky.height(); ++y) {
            for (int x = 0; x < kBareSky.width(); ++x) {
                const QColor c = picture.pixelColor(kBareSky.topLeft() + QPoint(x, y));
                colours.insert(c.rgb());
                if (c.blue() > c.red() + 40 && c.blue() > c.green() + 20) ++blue;
                if (c.red() > 225 && c.green() > 225 && c.blue() > 225) ++white;
            }
        }
        const int area = kBareSky.width() * kBareSky.height();
        QVERIFY2(colours.size() > 30, qPrintable(QString::number(colours.size())));
        QVERIFY2(blue > area / 2, qPrintable(QString::number(blue)));
        QVERIFY2(white > 0, qPrintable(QString::number(white)));

        // The rating is red and only inside Label1, with the sky around its
        // letters.
        const QRect label = f.label1->geometry();
        QVERIFY2(CountPixels(picture, label, Red) > 100, qPrintable(QString::number(CountPixels(picture, label, Red))));
        QCOMPARE(CountPixels(picture, picture.rect(), Red), CountPixels(picture, label, Red));
        QCOMPARE(CountPixels(picture, label, [](QColor c) { return c == kGrey; }), 0);

        // The first line of the report is written in the top band.
        QVERIFY2(TextPixels(picture, f.band(0)) > 20, "no report text in the first line");
        QVERIFY2(Darkest(picture, f.band(0)) < 60, "the report is not written in black");
        for (int line = 0; line < 8; ++line) QCOMPARE(LighterPixels(picture, f.band(line)), 0);

        const QString folder = QStringLiteral(JIAJIAN_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(picture.save(folder + QStringLiteral("/results.png")));
    }

    // What is written stays on the surface through repaints and resizes, and
    // is not written again; beyond the sky's edge the grey background shows.
    void reportSurvivesRepaintsAndResizes() {
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(10, 9);
        QVERIFY(ShowActive(f.window));
        QTRY_COMPARE(f.window.writtenLines().size(), 8);
        const QImage opened = f.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(TextPixels(opened, f.band(0)) > 20);
        QTRY_COMPARE(OnScreen(f.window), opened);

        // Each repaint and resize paints the whole surface again, on screen.
        f.window.repaint();
        QTRY_COMPARE(OnScreen(f.window), opened);
        f.window.resize(700, 520);
        QTRY_COMPARE(OnScreen(f.window).size(), QSize(700, 520));
        QTRY_COMPARE(OnScreen(f.window).copy(opened.rect()), opened);
        const QImage larger = OnScreen(f.window);
        for (const QPoint p : {QPoint(660, 10), QPoint(699, 519), QPoint(10, 500), QPoint(645, 485)})
            QCOMPARE(larger.pixelColor(p), kGrey);
        QVERIFY(larger.pixelColor(QPoint(630, 470)) != kGrey);

        f.window.resize(200, 120);
        QTRY_COMPARE(OnScreen(f.window).size(), QSize(200, 120));
        QTRY_COMPARE(OnScreen(f.window), opened.copy(0, 0, 200, 120));
        QCOMPARE(f.window.writtenLines().size(), 8);
    }

    // 继续做题 has the focus when the window opens; Space, Enter or a click on
    // it closes cj and makes the window beneath active again, even when
    // another window was active after it.
    void continueReturnsToTheWindowBeneath_data() {
        QTest::addColumn<QString>("press");
        QTest::newRow("Space") << "Space";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Return") << "Return";
        QTest::newRow("mouse click") << "click";
    }
    void continueReturnsToTheWindowBeneath() {
        QFETCH(QString, press);
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(5, 4);
        QWidget other;
        other.setGeometry(300, 300, 200, 100);
        QVERIFY(ShowActive(f.beneath));
        QVERIFY(ShowActive(other));
        QVERIFY(ShowActive(f.window));
        QTRY_COMPARE(QApplication::focusWidget(), f.command1);
        QSignalSpy exits(f.command2, &QPushButton::clicked);

        if (press == QLatin1String("click"))
            QTest::mouseClick(f.command1, Qt::LeftButton);
        else
            QTest::keyClick(f.command1, press == QLatin1String("Space")   ? Qt::Key_Space
                                        : press == QLatin1String("Enter") ? Qt::Key_Enter
                                                                          : Qt::Key_Return);
        QTRY_VERIFY(!f.window.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &f.beneath);
        QVERIFY(f.beneath.isVisible());
        QVERIFY(other.isVisible());
        QCOMPARE(exits.count(), 0);
    }

    // Declared last: ending the program leaves the application quitting.
    // 退出 is reached with Tab from 继续做题 and ends the program, closing
    // every window.
    void exitEndsTheProgram_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void exitEndsTheProgram() {
        QFETCH(int, key);
        Fixture f;
        QVERIFY(f.found());
        f.setCounters(3, 1);
        QVERIFY(ShowActive(f.beneath));
        QVERIFY(ShowActive(f.window));
        QTRY_COMPARE(QApplication::focusWidget(), f.command1);
        QTest::keyClick(f.command1, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), f.command2);
        QTest::keyClick(f.command2, Qt::Key(key));
        QTRY_VERIFY(!f.window.isVisible());
        QTRY_VERIFY(!f.beneath.isVisible());
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
};

JIAJIAN_WINDOW_TEST_MAIN(ResultsWindowTest)

#include "results_window_test.moc"
