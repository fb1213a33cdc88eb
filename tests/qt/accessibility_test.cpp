// What a screen reader is given by the three windows, read through Qt's
// accessibility interfaces as the AT-SPI bridge reads them; the events about
// the windows' own texts as the program sends them; and the order in which
// the answer box changes, from its own signals (Qt's bridge is not active on
// the offscreen platform, so its events cannot be watched here).
#include "window_test_support.h"

#include "about_window.h"
#include "practice.h"
#include "practice_window.h"
#include "results_window.h"
#include "scripted_random.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

// One event about a window's text: its kind, and the role of the text.
struct Sent {
    QAccessible::Event type;
    QAccessible::Role role;
};
std::vector<Sent> g_sent;

void Record(QAccessibleEvent* event) {
    QAccessibleInterface* about = event->accessibleInterface();
    g_sent.push_back({event->type(), about ? about->role() : QAccessible::NoRole});
}

// What happens to a text box, in order: "focus" as it gets the focus, "text"
// and "caret" as its text and cursor change.
class BoxHistory final : public QObject {
public:
    explicit BoxHistory(QLineEdit* box) : m_box(box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { happened.append(QStringLiteral("text")); });
        connect(box, &QLineEdit::cursorPositionChanged, this, [this] { happened.append(QStringLiteral("caret")); });
    }
    QStringList happened;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::FocusIn) happened.append(QStringLiteral("focus"));
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_box;
};

float Draw(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }

// The window's texts that are not widgets: its accessible children after
// those of its widgets.
std::vector<QAccessibleInterface*> Pieces(QWidget* window) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    std::vector<QAccessibleInterface*> pieces;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child && !child->object()) pieces.push_back(child);
    }
    return pieces;
}

QAccessibleInterface* Announcement(SF& sf) {
    const auto pieces = Pieces(&sf);
    return pieces.size() == 1 && pieces.front()->role() == QAccessible::Notification ? pieces.front() : nullptr;
}

int Count(QAccessible::Event type, QAccessible::Role role) {
    int n = 0;
    for (const Sent& s : g_sent) n += s.type == type && s.role == role;
    return n;
}

// The practice window on a scripted sequence, shown and active.
struct Practice {
    explicit Practice(std::vector<float> draws)
        : random(new ScriptedRandom(std::move(draws))), sf(std::unique_ptr<RandomSource>(random)) {}
    ~Practice() { delete sf.results(); }
    bool open() { return sf.Text3 && ShowActive(sf); }
    void answerWith(const QString& text) {
        sf.Text3->setFocus();
        sf.Text3->selectAll();
        Type(sf.Text3, text);
    }
    QString heard() const { return sf.Text3->accessibleDescription(); }
    ScriptedRandom* random;
    SF sf;
};

}  // namespace

class AccessibilityTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!QAccessible::isActive(), "a screen reader's bridge is active: the events go there too");
        WatchPieceEvents(Record);
    }
    void cleanupTestCase() { WatchPieceEvents(nullptr); }
    void init() { g_sent.clear(); }

    // Each window is a frame named by its caption; about's description is
    // its content, the heading and then the credit lines from the top.
    void windowsAreFramesNamedByTheirCaption_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("description");
        const Credits c = BuiltCredits();
        QTest::newRow("about")
            << "about" << QStringLiteral("关于")
            << QStringLiteral("二十以内加减法练习 作者： %1 %2 电话：%3 E-mail:%4").arg(c.author, c.maker, c.phone, c.email);
        QTest::newRow("practice") << "SF" << QStringLiteral("一百以内加减法练习") << QString();
        QTest::newRow("results before a report") << "cj" << QStringLiteral("成绩") << QString();
    }
    void windowsAreFramesNamedByTheirCaption() {
        QFETCH(QString, which);
        QFETCH(QString, caption);
        QFETCH(QString, description);
        PracticeState counters;
        std::unique_ptr<QWidget> window;
        if (which == "about") window = std::make_unique<about>();
        if (which == "SF") window = std::make_unique<SF>(std::make_unique<ScriptedRandom>(std::vector<float>{}));
        if (which == "cj") window = std::make_unique<cj>(counters);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);  // a frame on AT-SPI
        QCOMPARE(accessible->text(QAccessible::Name), caption);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }

    // After 出题 the answer box, where the focus lands, describes itself with
    // the problem as the window shows it; nothing else is announced.
    void theProblemIsHeardInTheAnswerBox_data() {
        QTest::addColumn<std::vector<float>>("draws");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("heard");
        QTest::newRow("a sum") << std::vector<float>{Draw(6), Draw(1), 0.25f} << 1 << QStringLiteral("第 1题 6 + 1 =");
        QTest::newRow("a difference, the larger first")
            << std::vector<float>{Draw(3), Draw(12), 0.75f} << 1 << QStringLiteral("第 1题 12 - 3 =");
        QTest::newRow("the second problem")
            << std::vector<float>{Draw(6), Draw(1), 0.25f, Draw(10), Draw(10), 0.25f} << 2
            << QStringLiteral("第 2题 10 + 10 =");
    }
    void theProblemIsHeardInTheAnswerBox() {
        QFETCH(std::vector<float>, draws);
        QFETCH(int, presses);
        QFETCH(QString, heard);
        Practice p(draws);
        QVERIFY(p.open());
        for (int i = 0; i < presses; ++i) QTest::mouseClick(p.sf.Command1, Qt::LeftButton);
        QTRY_VERIFY(p.sf.Text3->hasFocus());
        QCOMPARE(p.heard(), heard);
        QCOMPARE(Count(QAccessible::ObjectShow, QAccessible::Notification), 0);
    }

    // A right answer leaves the focus on 确定: the announcement is shown once,
    // with the praise exactly as Label7 shows it. A wrong answer takes the
    // focus back to the emptied box, which is heard with the encouragement and
    // the problem: announced there, not a second time.
    void theVerdictIsHeardOnce_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<bool>("announced");
        QTest::newRow("right") << "7" << kPraiseText << true;
        QTest::newRow("wrong") << "8" << kEncouragementText << false;
    }
    void theVerdictIsHeardOnce() {
        QFETCH(QString, answer);
        QFETCH(QString, feedback);
        QFETCH(bool, announced);
        Practice p({Draw(6), Draw(1), 0.25f, Draw(2), Draw(2), 0.25f});
        QVERIFY(p.open());
        QTest::mouseClick(p.sf.Command1, Qt::LeftButton);
        p.answerWith(answer);
        g_sent.clear();
        QTest::mouseClick(p.sf.Command2, Qt::LeftButton);
        QCOMPARE(p.sf.Label7->text(), feedback);
        QAccessibleInterface* announcement = Announcement(p.sf);
        QVERIFY(announcement);
        QCOMPARE(Count(QAccessible::ObjectShow, QAccessible::Notification), announced ? 1 : 0);
        QCOMPARE(announcement->text(QAccessible::Name), announced ? feedback : QString());
        QCOMPARE(announcement->state().invisible, !announced);
        QCOMPARE(p.heard(), feedback + QStringLiteral(" 第 1题 6 + 1 ="));
        QCOMPARE(p.sf.Text3->hasFocus(), !announced);

        // The next problem takes the announcement away and is heard in the box.
        g_sent.clear();
        QTest::mouseClick(p.sf.Command1, Qt::LeftButton);
        QVERIFY(announcement->state().invisible);
        QCOMPARE(Count(QAccessible::ObjectShow, QAccessible::Notification), 0);
        QCOMPARE(Count(QAccessible::ObjectHide, QAccessible::Notification), announced ? 1 : 0);
    }

    // Where the focus is in the answer box already (a screen reader's press
    // of 出题 moves no focus), the new problem is announced instead.
    void aProblemSetWithoutMovingTheFocusIsAnnounced() {
        Practice p({Draw(6), Draw(1), 0.25f});
        QVERIFY(p.open());
        p.sf.Text3->setFocus();
        QTRY_VERIFY(p.sf.Text3->hasFocus());
        g_sent.clear();
        p.sf.Command1->click();
        QCOMPARE(Count(QAccessible::ObjectShow, QAccessible::Notification), 1);
        QCOMPARE(Announcement(p.sf)->text(QAccessible::Name), QStringLiteral("第 1题 6 + 1 ="));
    }

    // The box the focus goes back to is emptied only once the focus is there:
    // a screen reader that saw its caret move first would take the box as
    // focused already and leave the move unspoken. The pupil sees the same.
    void theFocusReachesTheAnswerBoxBeforeItIsEmptied_data() {
        QTest::addColumn<bool>("newProblem");
        QTest::newRow("a wrong answer") << false;
        QTest::newRow("a new problem after an answer") << true;
    }
    void theFocusReachesTheAnswerBoxBeforeItIsEmptied() {
        QFETCH(bool, newProblem);
        Practice p({Draw(6), Draw(1), 0.25f, Draw(4), Draw(2), 0.75f});
        QVERIFY(p.open());
        QTest::mouseClick(p.sf.Command1, Qt::LeftButton);
        p.answerWith(QStringLiteral("12"));
        // As the keyboard does it: the focus on the button, then its press.
        QPushButton* button = newProblem ? p.sf.Command1 : p.sf.Command2;
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        BoxHistory history(p.sf.Text3);
        button->click();
        QCOMPARE(p.sf.Text3->text(), QString());
        QVERIFY(p.sf.Text3->hasFocus());
        QVERIFY2(!history.happened.isEmpty() && history.happened.first() == QStringLiteral("focus"),
                 qPrintable(history.happened.join(QLatin1Char(' '))));
        QVERIFY(history.happened.contains(QStringLiteral("text")));
        QCOMPARE(p.heard(), newProblem ? QStringLiteral("第 2题 4 - 2 =")
                                       : kEncouragementText + QStringLiteral(" 第 1题 6 + 1 ="));
    }

    // 成绩 becomes active: its description is the latest report without the
    // row of hyphens, then the rating; each line written that is not empty is
    // a paragraph where it is drawn, the new ones announced as they come.
    void theReportIsHeardAndReadableWhereItIsDrawn() {
        PracticeState counters;
        counters.cz = Value::Int16(2);
        counters.c1 = 1;
        QWidget beneath;
        cj window(counters, &beneath);
        QVERIFY(ShowActive(window));
        QTRY_COMPARE(window.writtenLines().size(), 8);
        QCOMPARE(window.accessibleDescription(),
                 QStringLiteral("您的成绩为: 总计:  2 正确:  1 错误:  1 得分:  50 请继续努力!"));
        QCOMPARE(Count(QAccessible::ObjectCreated, QAccessible::Paragraph), 6);

        counters.cz = Value::Int16(3);
        counters.c1 = 3;
        QVERIFY(ShowActive(beneath));
        g_sent.clear();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(window.writtenLines().size(), 16);
        QCOMPARE(window.accessibleDescription(),
                 QStringLiteral("您的成绩为: 总计:  3 正确:  3 错误:  0 得分:  100 祝贺您得了满分!"));
        QCOMPARE(Count(QAccessible::ObjectCreated, QAccessible::Paragraph), 6);

        const auto pieces = Pieces(&window);
        const QStringList expected{
            "         您的成绩为:", "     ----------------", "  总计:  2", "  正确:  1", "  错误:  1", "  得分:  50",
            "         您的成绩为:", "     ----------------", "  总计:  3", "  正确:  3", "  错误:  0", "  得分:  100"};
        QCOMPARE(pieces.size(), size_t(expected.size()));
        // Lines 0-5 of the first report, then 8-13 of the second, after its
        // two empty lines.
        const int height = QFontMetrics(window.font()).height();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QAccessibleInterface* piece = pieces[static_cast<size_t>(i)];
            QCOMPARE(piece->role(), QAccessible::Paragraph);
            QCOMPARE(piece->text(QAccessible::Name), expected.at(i));
            const int line = static_cast<int>(i < 6 ? i : i + 2);
            QCOMPARE(piece->rect().topLeft(), window.mapToGlobal(QPoint(0, line * height)));
            QCOMPARE(piece->rect().height(), height);
            QCOMPARE(piece->parent(), QAccessible::queryAccessibleInterface(&window));
            QVERIFY(!piece->state().invisible);
        }
    }
};

JIAJIAN_WINDOW_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
