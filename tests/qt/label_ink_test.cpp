// Where a label's text stands: its first line from the top of the label's
// rectangle, as a classic form's label draws it, the same in every face.
// The ink tops measured here, at 96 dpi, are kept in
// tests/support/label_ink.json for the other faces' tests to meet.

#include "window_test_support.h"

#include "about_window.h"
#include "practice_window.h"
#include "scripted_random.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

// The first row of the label's rectangle, counted from its top, that holds
// ink: a pixel far from the window's background colour. -1 for none.
int InkTop(QWidget& window, const QLabel* label) {
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = window.palette().color(QPalette::Window);
    const QRect area = label->geometry().intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > 192) return y - label->y();
        }
    }
    return -1;
}

QJsonObject Expected() {
    QFile file(QStringLiteral(JIAJIAN_LABEL_INK));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class LabelInkTest final : public QObject {
    Q_OBJECT

private slots:
    void textStandsAtTheTopOfTheLabel_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("SF.Label8, 第 1题") << "SF.Label8";
        QTest::newRow("about.Label4, 电话") << "about.Label4";
    }
    void textStandsAtTheTopOfTheLabel() {
        QFETCH(QString, label);
        SF practice(std::make_unique<ScriptedRandom>(std::vector<float>{0.3f, 0.2f, 0.1f}));
        about start;
        QWidget* window = &start;
        const QLabel* shown = start.Label4;
        if (label == QStringLiteral("SF.Label8")) {
            window = &practice;
            shown = practice.Label8;
        }
        QVERIFY(ShowActive(*window));
        if (window == &practice) QTest::mouseClick(practice.Command1, Qt::LeftButton);
        QCOMPARE(window->logicalDpiY(), 96);
        QVERIFY(!shown->text().isEmpty());

        const int top = InkTop(*window, shown);
        qInfo("%s: ink from %d px below the label's top", qPrintable(label), top);
        QVERIFY(top >= 0);
        // The first line at the top: its ink starts high in the line's ascent.
        const QFontMetrics metrics(shown->font());
        QVERIFY2(top < metrics.ascent() / 2, qPrintable(QString("ink from %1 px").arg(top)));

        const QJsonObject expected = Expected();
        const QJsonObject tops = expected.value(QStringLiteral("inkTop")).toObject();
        QVERIFY2(tops.contains(label), "tests/support/label_ink.json has no ink top for it");
        const int kept = tops.value(label).toInt();
        QVERIFY2(std::abs(top - kept) <= expected.value(QStringLiteral("tolerance")).toInt(2),
                 qPrintable(QString("ink from %1 px; label_ink.json has %2 px").arg(top).arg(kept)));
    }
};

JIAJIAN_WINDOW_TEST_MAIN(LabelInkTest)
#include "label_ink_test.moc"
