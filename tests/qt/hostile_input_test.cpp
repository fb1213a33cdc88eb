// Whatever a child types or pastes, and however long a class leaves the
// program open, the practice window keeps working and judges correctly.

#include "forms.h"
#include "practice_window.h"
#include "results_window.h"
#include "window_test_support.h"

#include <QApplication>
#include <QPixmapCache>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <unistd.h>

namespace jiajian {
using namespace testing;

namespace {

// The result of the problem on screen, as the pupil would work it out.
int ResultOf(const SF& sf) {
    const int a = static_cast<int>(sf.state.a.toDouble());
    const int b = static_cast<int>(sf.state.b.toDouble());
    return sf.Label1->text() == QLatin1String("+") ? a + b : a - b;
}

// Memory the program holds on the heap, in KiB, after emptying Qt's pixmap
// cache: every new window's palette gives the style's cached drawings new
// keys, and that cache fills to its fixed limit (10 MiB) before it evicts.
// Heap in use, not resident memory, so that how the allocator lays out the
// windows' freed pictures does not count as growth.
long HeldKilobytes() {
    QPixmapCache::clear();
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
#else
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

}  // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    // A results window outlives the practice window that opened it, as in the
    // program; each test's own goes with the test.
    void cleanup() { DeleteResultsWindows(); }

    void strangeAnswersAreJudgedByTheirLeadingNumber_data();
    void strangeAnswersAreJudgedByTheirLeadingNumber();
    void aPastedMegabyteIsKeptWholeAndJudged();
    void aHundredThousandChecksOnOneProblemCountOnce();
    void aHundredThousandProblemsInARowStayWithinTwenty();
    void openingAndClosingTheResultsWindowDoesNotGrow();
};

void HostileInputTest::strangeAnswersAreJudgedByTheirLeadingNumber_data() {
    QTest::addColumn<QString>("suffixOrAnswer");
    QTest::addColumn<bool>("appendToResult");
    QTest::addColumn<bool>("right");

    QTest::newRow("NUL after the result") << QString(QChar(0)) + "99" << true << true;
    QTest::newRow("NUL alone") << QString(3, QChar(0)) << false << false;
    QTest::newRow("emoji after the result") << QString::fromUtf8("😀🎉") << true << true;
    QTest::newRow("emoji before the result") << QString::fromUtf8("😀7") << false << false;
    QTest::newRow("combining mark after the result") << QString::fromUtf8("\u0301\u0302") << true << true;
    QTest::newRow("right-to-left mark alone") << QString::fromUtf8("\u200F") << false << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false << false;
    QTest::newRow("beyond a double") << QStringLiteral("1e400") << false << false;
    QTest::newRow("minus beyond a double") << QStringLiteral("-1e400") << false << false;
}

void HostileInputTest::strangeAnswersAreJudgedByTheirLeadingNumber() {
    QFETCH(QString, suffixOrAnswer);
    QFETCH(bool, appendToResult);
    QFETCH(bool, right);

    SF sf;
    QVERIFY(ShowActive(sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    // Keep the result away from 0 so that an answer reading as 0 is wrong.
    while (ResultOf(sf) == 0) QTest::mouseClick(sf.Command1, Qt::LeftButton);

    const QString answer =
        appendToResult ? QString::number(ResultOf(sf)) + suffixOrAnswer : suffixOrAnswer;
    QTest::sendKeyEvent(QTest::Click, sf.Text3, Qt::Key_unknown, answer, Qt::NoModifier);
    QTest::mouseClick(sf.Command2, Qt::LeftButton);

    QCOMPARE(sf.Label7->text(), right ? kPraiseText : kEncouragementText);
    QCOMPARE(sf.state.c1, right ? 1 : 0);
    if (!right) QVERIFY(sf.Text3->text().isEmpty());
}

void HostileInputTest::aPastedMegabyteIsKeptWholeAndJudged() {
    SF sf;
    QVERIFY(ShowActive(sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    const QString result = QString::number(ResultOf(sf));

    // The right digits followed by a megabyte of letters: read as the result,
    // the paste cut at the megabyte the box takes.
    const QString pasted = result + QString(1 << 20, QLatin1Char('x'));
    QApplication::clipboard()->setText(pasted);
    sf.Text3->setFocus();
    QTest::keyClick(sf.Text3, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(sf.Text3->text().size(), forms::kTextBoxCharacters);
    QVERIFY(sf.Text3->text().startsWith(result + QLatin1Char('x')));
    QTest::mouseClick(sf.Command2, Qt::LeftButton);
    QCOMPARE(sf.Label7->text(), kPraiseText);

    // A megabyte of digits: a number far beyond any result.
    QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('7')));
    sf.Text3->selectAll();
    QTest::keyClick(sf.Text3, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(sf.Command2, Qt::LeftButton);
    QCOMPARE(sf.Label7->text(), kEncouragementText);
    QVERIFY(sf.Text3->text().isEmpty());
    QCOMPARE(sf.state.c1, 1);
}

void HostileInputTest::aHundredThousandChecksOnOneProblemCountOnce() {
    SF sf;
    QVERIFY(ShowActive(sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);
    sf.Text3->setText(QString::number(ResultOf(sf)));
    sf.Command2->setFocus();
    for (int k = 0; k < 100000; ++k) QTest::keyClick(sf.Command2, Qt::Key_Space);

    QCOMPARE(sf.Label7->text(), kPraiseText);
    QCOMPARE(sf.state.c1, 1);
    QCOMPARE(sf.state.cz, Value::Int16(1));

    // Still answering at once, and the report counts the problem once.
    QTest::mouseClick(sf.Command3, Qt::LeftButton);
    QVERIFY(sf.results());
    QVERIFY(QTest::qWaitForWindowActive(sf.results()));
    QCOMPARE(sf.results()->writtenLines().mid(2, 4),
             QStringList({"  总计:  1", "  正确:  1", "  错误:  0", "  得分:  100"}));
}

void HostileInputTest::aHundredThousandProblemsInARowStayWithinTwenty() {
    SF sf;
    QVERIFY(ShowActive(sf));
    sf.Command1->setFocus();
    for (int k = 0; k < 100000; ++k) {
        QTest::keyClick(sf.Command1, Qt::Key_Space);
        const int a = sf.Text1->text().toInt(), b = sf.Text2->text().toInt();
        if (!(b >= 0 && a >= b && a + b <= 20)) QFAIL(qPrintable(QString("problem %1: %2, %3").arg(k).arg(a).arg(b)));
    }
    QCOMPARE(sf.Label8->text(), QStringLiteral("第 100000题"));
    QCOMPARE(sf.state.cz, Value::Int32(100000));

    // Answer the last one right: 1 of 100000 scores 0.
    sf.Text3->setText(QString::number(ResultOf(sf)));
    QTest::mouseClick(sf.Command2, Qt::LeftButton);
    QTest::mouseClick(sf.Command3, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(sf.results()));
    QCOMPARE(sf.results()->writtenLines().mid(2, 4),
             QStringList({"  总计:  100000", "  正确:  1", "  错误:  99999", "  得分:  0"}));
}

// A thousand visits to the results window and back: every closed results
// window is freed (LeakSanitizer checks the rest in the sanitizer build) and
// the memory held stops growing.
void HostileInputTest::openingAndClosingTheResultsWindowDoesNotGrow() {
    SF sf;
    QVERIFY(ShowActive(sf));
    QTest::mouseClick(sf.Command1, Qt::LeftButton);

    long after100 = 0;
    for (int cycle = 1; cycle <= 1000; ++cycle) {
        QTest::mouseClick(sf.Command3, Qt::LeftButton);
        QPointer<cj> results = sf.results();
        QVERIFY(results);
        QVERIFY(QTest::qWaitForWindowActive(results));
        QCOMPARE(QApplication::focusWidget(), results->Command1);  // 继续做题
        QTest::keyClick(results->Command1, Qt::Key_Space);
        QVERIFY(!results || !results->isVisible());
        QTRY_VERIFY2(!results, "a closed results window is deleted");
        QVERIFY(QTest::qWaitForWindowActive(&sf));
        if (cycle == 100) after100 = HeldKilobytes();
    }
    const long after1000 = HeldKilobytes();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the heap
    // grows by design there; its leak check stands in for this one.
    Q_UNUSED(after100);
    Q_UNUSED(after1000);
#else
    QVERIFY2(after1000 - after100 <= 1024,
             qPrintable(QString("the heap grew by %1 KiB").arg(after1000 - after100)));
#endif
}

}  // namespace jiajian

JIAJIAN_WINDOW_TEST_MAIN(jiajian::HostileInputTest)

#include "hostile_input_test.moc"
