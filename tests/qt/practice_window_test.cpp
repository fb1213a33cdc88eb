// The practice window, SF, driven as the pupil drives it: mouse clicks and
// keys on its controls, problems from a scripted random sequence.

#include "window_test_support.h"

#include "forms.h"
#include "pointers.h"
#include "practice_window.h"
#include "results_window.h"
#include "scripted_random.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

// The value of the random sequence that Int(Rnd * 21) turns into n.
float Draw(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }

// The draws of one problem whose pair needs no second draw: a, b, then the
// sign (below one half gives "+").
std::vector<float> Problem(int a, int b, bool plus) { return {Draw(a), Draw(b), plus ? 0.25f : 0.75f}; }

// Joins the problems end to end in one sequence, because the window keeps drawing from the same
// source: Problem(7, 5, true) followed by Problem(9, 4, false) gives six values, the first three
// for the first press of 出题 and the next three for the second. A problem that draws its pair again
// uses more than three, so the order and number of values must match what the drill takes.
std::vector<float> Problems(std::initializer_list<std::vector<float>> problems) {
    std::vector<float> all;
    for (const auto& p : problems) all.insert(all.end(), p.begin(), p.end());
    return all;
}

int VisibleWindowsNamed(const QString& name) {
    int n = 0;
    // The bool adds 0 or 1. Hidden windows are still among the top-level widgets, so the
    // visibility test keeps them out of the count.
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() && w->objectName() == name;
    return n;
}

// A practice window on a scripted sequence, shown and active as the pupil
// finds it, with its controls found by name.
struct Practice {
    // An empty sequence, for tests that never press 出题.
    Practice() : Practice(std::vector<float>{}) {}
    // SF takes ownership of the source, and the raw pointer is kept only to read used()
    // afterwards. `random` must stay declared before `sf`: members are initialised in the order of
    // declaration, and sf's initialiser reads it.
    explicit Practice(std::vector<float> draws)
        : random(new ScriptedRandom(std::move(draws))), sf(std::unique_ptr<RandomSource>(random)) {}
    // A results window outlives SF, as in the program; a test's own goes
    // with the test unless it follows it further.
    ~Practice() {
        // Runs before sf itself is destroyed, so sf.results() can still be asked. Deleting null
        // does nothing, which covers a test that never opened the results or whose results window
        // has already gone.
        if (!keepResults) delete sf.results();
    }

    // Shows the window and finds its controls; false if any is missing or the
    // window does not become active.
    bool open() {
        // Looked up by object name, so renaming a control in the window makes open() return false.
        // Until open() has run the pointers are null, so a test calls it before using any of them.
        first = sf.findChild<QLineEdit*>("Text1");
        second = sf.findChild<QLineEdit*>("Text2");
        answer = sf.findChild<QLineEdit*>("Text3");
        sign = sf.findChild<QLabel*>("Label1");
        feedback = sf.findChild<QLabel*>("Label7");
        number = sf.findChild<QLabel*>("Label8");
        newProblem = sf.findChild<QPushButton*>("Command1");
        check = sf.findChild<QPushButton*>("Command2");
        quit = sf.findChild<QPushButton*>("Command3");
        const bool found = first && second && answer && sign && feedback && number && newProblem && check && quit;
        // The window is shown only once every control has been found.
        return found && ShowActive(sf);
    }

    // Sends the click to the button itself, whichever window is active at that moment;
    // quitOpensResultsBeside relies on this to press 出题 while the results window is in front.
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Replaces whatever the answer box holds with `text` and presses 确定.
    void answerWith(const QString& text) {
        // Typed text replaces the selection; without this an answer left from an earlier check
        // would stay in front of the new one, as when "12" is checked twice on one problem.
        answer->selectAll();
        Type(answer, text);
        click(check);
    }

    // The texts the pupil sees, in a fixed order, to compare whole states.
    QStringList texts() const {
        // Places 0 to 2 are the problem itself, so mid(0, 3) takes just that, as the tests below
        // do.
        return {first->text(), sign->text(), second->text(), answer->text(), feedback->text(), number->text()};
    }

    // Set by a test that lets the results window outlive this object; that test must then delete
    // the window itself.
    bool keepResults = false;
    ScriptedRandom* random;  // owned by sf
    SF sf;
    QLineEdit *first = nullptr, *second = nullptr, *answer = nullptr;
    QLabel *sign = nullptr, *feedback = nullptr, *number = nullptr;
    QPushButton *newProblem = nullptr, *check = nullptr, *quit = nullptr;
};

// The report lines that carry numbers: total, right, wrong, score.
QStringList Counts(const cj* results) {
    const QStringList& lines = results->writtenLines();
    return lines.size() < 8 ? lines : lines.mid(lines.size() - 8 + 2, 4);
}

QString Rating(const cj* results) {
    // A missing label gives a text that matches no rating, so the comparison fails with a readable
    // message instead of a null pointer being followed.
    const auto* label = results->findChild<QLabel*>("Label1");
    return label ? label->text() : QStringLiteral("<no Label1>");
}

}  // namespace

// Each test builds its own Practice, so counts and random draws never carry over from one to the
// next. The clipboard and the tool tip belong to the whole application, so a test that uses them
// sets or clears them itself.
class PracticeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void frame();
    void controls_data();
    void controls();
    void textBoxesTakeAnyText_data();
    void textBoxesTakeAnyText();
    void opensReadyForFirstProblem();
    void tabRunsRound();
    void newProblem_data();
    void newProblem();
    void checkAnswer_data();
    void checkAnswer();
    void pastedAnswer_data();
    void pastedAnswer();
    void rightAnswerCountsOnce_data();
    void rightAnswerCountsOnce();
    void checkBeforeAnyProblemChangesNothing();
    void keysPressFocusedButton_data();
    void keysPressFocusedButton();
    void quitWithoutProblemEndsProgram();
    void quitOpensResultsBeside();
    void quitRestoresMinimizedResults();
    void resultsStayAfterPractice();
    void wholeRun();
    void screenshot();
};

void PracticeWindowTest::frame() {
    Practice p;
    QVERIFY(p.open());
    QCOMPARE(p.sf.windowTitle(), QStringLiteral("一百以内加减法练习"));
    QCOMPARE(p.sf.geometry(), QRect(99, 90, 428, 315));

    // The background as drawn, at a spot no control covers.
    const QImage image = p.sf.grab().toImage();
    // The first spot is above and left of every control, the nearest edges being at 16 pixels. The
    // second is right of the buttons, which end at 377 (5655 twips at 15 to the pixel), and below
    // the heading.
    QCOMPARE(QColor(image.pixel(4, 4)), QColor(128, 255, 255));
    QCOMPARE(QColor(image.pixel(420, 150)), QColor(128, 255, 255));

    // The icon the window hands to the window system.
    const QImage expected = QIcon(QStringLiteral(":/assets/icon.xpm")).pixmap(32).toImage();
    // Checked before the comparison, since two null images compare equal and a missing resource
    // could otherwise pass. windowHandle() is there to ask only because open() has shown the
    // window.
    QVERIFY2(!expected.isNull(), "the icon resource is missing");
    QCOMPARE(p.sf.windowHandle()->icon().pixmap(32).toImage(), expected);
}

void PracticeWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // When set, the width and height in rect count only while the label is empty; with text, the
    // label need only be large enough for it.
    QTest::addColumn<bool>("autoSize");  // rect gives the top-left corner; the size fits the text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sample");  // laid out in the control's font to see what draws it
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");  // invalid: the default colour
    QTest::addColumn<QString>("tip");
    QTest::addColumn<const PointerImage*>("pointer");
    // The number of Tab presses from Text1, which has the focus when the window opens: 0 is Text1
    // itself and 5 is 退出.
    QTest::addColumn<int>("tabPosition");  // -1: takes no focus
    QTest::addColumn<QString>("accessibleName");

    const QColor blue(0, 0, 192), red(255, 0, 0), black(0, 0, 0), purple(192, 0, 192), darkRed(64, 0, 0);
    // A default-constructed QColor is invalid, which makes controls() skip the colour check for
    // that row.
    const QColor none;
    // Typed, because QTest requires the value streamed into a row to have exactly the type of its
    // column; a bare nullptr would not match.
    const PointerImage* noPointer = nullptr;
    const QString li = "隶书", song = "宋体", hei = "黑体";

    // Positions are in twips, 15 to the pixel at 96 dpi: (360, 1560) becomes (24, 104), and 735 by
    // 615 becomes 49 by 41.
    QTest::newRow("Text1 first number") << "Text1" << Twips(360, 1560, 735, 615) << false << "" << "12"
                                        << song << 35 << false << blue << "" << noPointer << 0 << "第一个数";
    QTest::newRow("Command1 出题") << "Command1" << Twips(360, 4080, 1335, 495) << false << "出题" << "出题" << li
                                 << 21 << true << none << "单击此处出题" << &kBrush << 1 << "出题";
    QTest::newRow("Text2 second number") << "Text2" << Twips(2400, 1560, 735, 615) << false << "" << "12"
                                         << song << 35 << false << blue << "" << noPointer << 2 << "第二个数";
    // The sample is in full-width digits, so the font check covers the glyphs an answer typed with
    // a Chinese input method needs.
    QTest::newRow("Text3 answer") << "Text3" << Twips(4440, 1560, 735, 615) << false << "" << "１２" << song
                                  << 35 << false << red << "" << &kPen << 3 << "答案";
    QTest::newRow("Label1 sign") << "Label1" << Twips(1560, 1560, 495, 495) << false << "+" << "+-" << hei
                                 << 29 << false << black << "" << noPointer << -1 << "+";
    QTest::newRow("Label2 equals") << "Label2" << Twips(3720, 1560, 495, 495) << false << "=" << "=" << hei
                                   << 29 << false << black << "" << noPointer << -1 << "=";
    QTest::newRow("Command2 确定") << "Command2" << Twips(2280, 4080, 1335, 495) << false << "确定" << "确定"
                                 << li << 21 << true << none << "单击此处判断对错" << &kRulers << 4 << "确定";
    QTest::newRow("Command3 退出") << "Command3" << Twips(4320, 4080, 1335, 495) << false << "退出" << "退出"
                                 << li << 21 << true << none << "再见" << &kExit << 5 << "退出";
    QTest::newRow("Label3 caption") << "Label3" << Twips(360, 1080, 855, 375) << false << "第一个数"
                                    << "第一个数" << song << 12 << false << none << "" << noPointer << -1
                                    << "第一个数";
    QTest::newRow("Label4 caption") << "Label4" << Twips(2400, 1080, 855, 375) << false << "第二个数"
                                    << "第二个数" << song << 12 << false << none << "" << noPointer << -1
                                    << "第二个数";
    QTest::newRow("Label5 caption") << "Label5" << Twips(4560, 1080, 855, 375) << false << "答案" << "答案"
                                    << song << 12 << false << none << "" << noPointer << -1 << "答案";
    // The heading sizes itself to its text, so the 4860 by 525 here is not compared; only the
    // corner at (48, 16) is.
    QTest::newRow("Label6 heading") << "Label6" << Twips(720, 240, 4860, 525) << true << "二十以内加减法练习"
                                    << "二十以内加减法练习" << li << 35 << false << purple << "" << noPointer
                                    << -1 << "二十以内加减法练习";
    // Empty when the window opens, so its size is compared too: 270 by 525 twips is 18 by 35
    // pixels. The praise is only a sample for the font check and is not put in the label.
    QTest::newRow("Label7 feedback") << "Label7" << Twips(240, 2880, 270, 525) << true << ""
                                     << "您真棒!请继续出题" << li << 35 << false << red << "" << noPointer << -1
                                     << "";
    QTest::newRow("Label8 problem number") << "Label8" << Twips(360, 2280, 2175, 615) << false << ""
                                           << "第 1题" << song << 19 << false << darkRed << "" << noPointer
                                           << -1 << "";
}

// Checks one control per row against a freshly opened window: text, place, font, colour, tool tip,
// pointer, tab position and accessible name, in that order. A failed check returns at once, so the
// later properties of that row go unchecked until it passes.
void PracticeWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, autoSize);
    QFETCH(QString, text);
    QFETCH(QString, sample);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    QFETCH(QString, tip);
    QFETCH(const PointerImage*, pointer);
    QFETCH(int, tabPosition);
    QFETCH(QString, accessibleName);

    Practice p;
    QVERIFY(p.open());
    auto* w = p.sf.findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name + " not found"));
    auto* label = qobject_cast<QLabel*>(w);
    auto* box = qobject_cast<QLineEdit*>(w);
    auto* button = qobject_cast<QPushButton*>(w);
    // Exactly one of the three casts can succeed, and the choices below rest on it: whatever is
    // neither a label nor a box is used as a button without another test.
    QVERIFY(label || box || button);
    QCOMPARE(label ? label->text() : box ? box->text() : button->text(), text);

    if (autoSize) {
        QCOMPARE(w->pos(), rect.topLeft());
        if (!text.isEmpty()) {
            // Lower bounds only, because the style may add margins around the text.
            const QFontMetrics metrics(w->font());
            QVERIFY2(w->width() >= metrics.horizontalAdvance(text), "the text does not fit");
            QVERIFY(w->height() >= metrics.height());
        } else {
            QCOMPARE(w->size(), rect.size());
        }
    } else {
        QCOMPARE(w->geometry(), rect);
    }

    // The face that really draws the glyphs: QFontInfo names the requested
    // family even when fallback draws every glyph from another one.
    const QString face = ExpectedFace(family);
    QVERIFY2(!face.isEmpty(), qPrintable("no face installed for " + family));
    const QList<QRawFont> drawing = DrawingFonts(w->font(), sample);
    QVERIFY(!drawing.isEmpty());
    for (const QRawFont& raw : drawing) {
        // Every font that draws part of the sample must be the expected face, so one character
        // taken from a fallback font is enough to fail. Case is ignored in the family name.
        QCOMPARE(raw.familyName().toLower(), face.toLower());
        QCOMPARE(qRound(raw.pixelSize()), pixels);
        // A range instead of one value, so a face whose regular cut is marked Medium also passes,
        // while light and bold ones fail.
        QVERIFY2(raw.weight() < QFont::DemiBold && raw.weight() >= QFont::Normal,
                 qPrintable(QString("drawn at weight %1").arg(raw.weight())));
        QCOMPARE(raw.style(), QFont::StyleNormal);
    }
    QCOMPARE(w->font().underline(), underline);

    if (colour.isValid()) {
        // A line edit paints its text with the Text role and a label with WindowText. The buttons
        // have no colour in the table and do not reach this check.
        const QPalette::ColorRole role = box ? QPalette::Text : QPalette::WindowText;
        // The same colour while another window is active.
        QCOMPARE(w->palette().color(QPalette::Active, role), colour);
        QCOMPARE(w->palette().color(QPalette::Inactive, role), colour);
    }

    if (!tip.isEmpty()) {
        // The event is sent straight to the control, so the test need not rest a real cursor on it
        // for the hover delay.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
        // Qt hides a tool tip a moment after hideText(), hence the wait; a tip still up could be
        // taken for that of the next row.
        QTRY_VERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(w->toolTip().isEmpty());
    }

    // PointerMismatch returns a description of the difference, so an empty string means a match.
    // Rows without a pointer are not checked.
    if (pointer) QCOMPARE(PointerMismatch(w, *pointer), QString());

    if (tabPosition < 0) {
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    } else {
        // The focus arrives with the window's activation, which may come late, so the walk starts
        // only when Text1 has it. Each Tab then goes to whichever control has the focus by then:
        // for Text3, Text1 to 出题 to Text2 to the answer box.
        QTRY_COMPARE(QApplication::focusWidget(), p.first);
        for (int i = 0; i < tabPosition; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
    }

    // The name a screen reader is given. The boxes have one although their own text is empty, and
    // the feedback and number labels have none while they show nothing.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void PracticeWindowTest::textBoxesTakeAnyText_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Text1 first number") << "Text1";
    QTest::newRow("Text2 second number") << "Text2";
    QTest::newRow("Text3 answer") << "Text3";
}

void PracticeWindowTest::textBoxesTakeAnyText() {
    QFETCH(QString, name);
    Practice p;
    QVERIFY(p.open());
    auto* box = p.sf.findChild<QLineEdit*>(name);
    QVERIFY(box);
    // The mask drops the vertical part of the alignment, which is of no interest here.
    QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    box->setFocus();
    Type(box, "7");
    QCOMPARE(box->text(), QStringLiteral("7"));

    // A long paste is kept whole, up to the megabyte a box takes.
    const QString pasted(40'000, QLatin1Char('3'));
    // 40,000 characters is more than the 32,767 a QLineEdit takes by default, so a box whose limit
    // was never raised would cut the paste and fail below.
    QGuiApplication::clipboard()->setText(pasted);
    // Selects the "7" typed above so that the paste replaces it; otherwise the box would hold
    // 40,001 characters.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text().size(), pasted.size());
    QCOMPARE(box->maxLength(), forms::kTextBoxCharacters);
    QVERIFY(forms::kTextBoxCharacters >= 1'048'576);
}

void PracticeWindowTest::opensReadyForFirstProblem() {
    Practice p;
    QVERIFY(p.open());
    QTRY_COMPARE(QApplication::focusWidget(), p.first);
    // The sign label shows "+" even before the first problem; everything else is blank.
    QCOMPARE(p.texts(), QStringList({"", "+", "", "", "", ""}));
    // The problem count starts as an empty Value, not as a number 0, while the count of right
    // answers starts as a plain 0.
    QVERIFY(p.sf.state.cz.isEmpty());
    QCOMPARE(p.sf.state.c1, 0);
    QVERIFY(!p.sf.results());
}

void PracticeWindowTest::tabRunsRound() {
    Practice p;
    QVERIFY(p.open());
    QTRY_COMPARE(QApplication::focusWidget(), p.first);
    // Ends with the box it started from, so the step from the last control back to the first is
    // covered as well.
    const QList<QWidget*> order = {p.newProblem, p.second, p.answer, p.check, p.quit, p.first};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Shift+Tab reaches a widget as Key_Backtab, not as Key_Tab with Shift. From the first box it
    // must go round to 退出.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), p.quit);
}

void PracticeWindowTest::newProblem_data() {
    QTest::addColumn<std::vector<float>>("draws");  // of the second problem
    QTest::addColumn<QStringList>("shown");         // first number, sign, second number

    QTest::newRow("addition") << Problem(7, 5, true) << QStringList({"7", "+", "5"});
    QTest::newRow("subtraction") << Problem(9, 4, false) << QStringList({"9", "-", "4"});
    // The draws are 3 and then 8; the larger is put first, so the difference cannot be negative.
    QTest::newRow("smaller drawn first goes second") << Problem(3, 8, false) << QStringList({"8", "-", "3"});
    // 15 + 10 = 25 is over twenty, so both numbers are drawn again, giving 20 and 0, whose sum of
    // exactly 20 is allowed. The sign is drawn once, after the accepted pair, which makes five
    // values in all.
    QTest::newRow("pair over twenty drawn again")
        << std::vector<float>{Draw(15), Draw(10), Draw(20), Draw(0), 0.25f} << QStringList({"20", "+", "0"});
}

void PracticeWindowTest::newProblem() {
    QFETCH(std::vector<float>, draws);
    QFETCH(QStringList, shown);
    // The first problem is always 7 + 5, so that the row's own problem meets a window already
    // used.
    Practice p(Problems({Problem(7, 5, true), draws}));
    QVERIFY(p.open());

    // A first problem answered right leaves praise and the answer behind.
    p.click(p.newProblem);
    QCOMPARE(p.number->text(), QStringLiteral("第 1题"));
    p.answerWith("12");
    QCOMPARE(p.feedback->text(), kPraiseText);

    p.click(p.newProblem);
    // The new problem clears both the old answer and the praise, and the number goes up by one.
    QCOMPARE(p.texts(), QStringList({shown[0], shown[1], shown[2], "", "", "第 2题"}));
    QTRY_COMPARE(QApplication::focusWidget(), p.answer);
    // Three values for the first problem plus those of the row: 3 + 5 = 8 where the pair is drawn
    // again. A draw too many or too few would shift every later problem.
    QCOMPARE(p.random->used(), 3 + draws.size());
    QCOMPARE(p.sf.state.cz.toDouble(), 2.0);
}

void PracticeWindowTest::checkAnswer_data() {
    QTest::addColumn<std::vector<float>>("draws");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");

    QTest::newRow("sum right") << Problem(7, 5, true) << "12" << true;
    QTest::newRow("sum in full-width digits right") << Problem(7, 5, true) << "１２" << true;
    QTest::newRow("sum with blanks around right") << Problem(7, 5, true) << " 12 " << true;
    QTest::newRow("sum wrong") << Problem(7, 5, true) << "13" << false;
    QTest::newRow("sum left empty wrong") << Problem(7, 5, true) << "" << false;
    QTest::newRow("sum in words wrong") << Problem(7, 5, true) << "十二" << false;
    QTest::newRow("difference right") << Problem(9, 4, false) << "5" << true;
    // 9 + 4 = 13 is what a pupil who overlooks the minus sign would give; the right result is 5.
    QTest::newRow("sum given for a difference wrong") << Problem(9, 4, false) << "13" << false;
    // Equal numbers are a valid pair, and a typed 0 must count as an answer.
    QTest::newRow("zero difference right") << Problem(6, 6, false) << "0" << true;
}

void PracticeWindowTest::checkAnswer() {
    QFETCH(std::vector<float>, draws);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    Practice p(draws);
    QVERIFY(p.open());
    p.click(p.newProblem);
    // Kept to show at the end that checking leaves the numbers and the sign alone.
    const QStringList problem = p.texts().mid(0, 3);

    p.answerWith(typed);
    // 确定 took the focus with the click; only a wrong answer sends it back.
    QCOMPARE(p.feedback->text(), right ? kPraiseText : kEncouragementText);
    // A right answer stays as typed, blanks and full-width digits included; a wrong one is cleared
    // for another try.
    QCOMPARE(p.answer->text(), right ? typed : QString());
    // The cast gives both branches one type: QPushButton* and QLineEdit* do not convert to each
    // other, but both convert to QWidget*.
    QTRY_COMPARE(QApplication::focusWidget(), right ? static_cast<QWidget*>(p.check) : p.answer);
    QCOMPARE(p.sf.state.c1, right ? 1 : 0);
    QCOMPARE(p.texts().mid(0, 3), problem);

    // The feedback label grows from its corner to show the whole text.
    QCOMPARE(p.feedback->pos(), QPoint(16, 192));
    QVERIFY(p.feedback->width() >= QFontMetrics(p.feedback->font()).horizontalAdvance(p.feedback->text()));
    // The label grows with its text, and this keeps even the longer message inside the window's
    // 428 pixels.
    QVERIFY(p.feedback->geometry().right() < p.sf.width());
}

void PracticeWindowTest::pastedAnswer_data() {
    // Text copied from a web page or a document can carry invisible marks and
    // no-break spaces that look like nothing in the box.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("right");

    QTest::newRow("sum after a byte-order mark and a direction mark right")
        << QStringLiteral("\uFEFF\u200E12") << true;
    QTest::newRow("sum between no-break spaces right") << QStringLiteral("\u00A012\u00A0") << true;
    QTest::newRow("full-width sum in an isolate right") << QStringLiteral("\u2066１２\u2069") << true;
    // Invisible marks are passed over around a number but not within it, so this does not read as
    // 12.
    QTest::newRow("zero-width space inside the sum wrong") << QStringLiteral("1\u200B2") << false;
}

void PracticeWindowTest::pastedAnswer() {
    QFETCH(QString, pasted);
    QFETCH(bool, right);
    Practice p(Problem(7, 5, true));
    QVERIFY(p.open());
    p.click(p.newProblem);
    // No click on the box is needed: 出题 moves the focus there, and the paste lands in an empty
    // box.
    QTRY_COMPARE(QApplication::focusWidget(), p.answer);

    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(p.answer, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.answer->text(), pasted);  // the box keeps every character
    p.click(p.check);
    QCOMPARE(p.feedback->text(), right ? kPraiseText : kEncouragementText);
    QCOMPARE(p.sf.state.c1, right ? 1 : 0);
}

void PracticeWindowTest::rightAnswerCountsOnce_data() {
    // n: 出题; r / w: 确定 on a right / wrong answer.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("counted");

    QTest::newRow("right checked twice") << "n r r" << 1 << 1;
    QTest::newRow("wrong then right") << "n w r" << 1 << 1;
    // The first right answer brings the count to 1; the wrong one after it takes nothing away, and
    // the second right one adds nothing.
    QTest::newRow("right, wrong, right") << "n r w r" << 1 << 1;
    QTest::newRow("only wrong") << "n w w" << 1 << 0;
    // The count is kept per problem: one for the first, one for the second, and nothing for
    // checking the second again.
    QTest::newRow("right on two problems") << "n r n r r" << 2 << 2;
    // A problem passed over without an answer still counts as set, so the totals are two problems
    // and one right.
    QTest::newRow("problem skipped") << "n n r" << 2 << 1;
}

void PracticeWindowTest::rightAnswerCountsOnce() {
    QFETCH(QString, steps);
    QFETCH(int, problems);
    QFETCH(int, counted);
    // Both problems are 7 + 5, so "12" is right and "11" wrong whichever is on screen. The script
    // holds two problems, so a row may have at most two n steps.
    Practice p(Problems({Problem(7, 5, true), Problem(7, 5, true)}));
    QVERIFY(p.open());
    for (const QString& step : steps.split(' ')) {
        if (step == "n") p.click(p.newProblem);
        if (step == "r") p.answerWith("12");
        if (step == "w") p.answerWith("11");
    }
    QCOMPARE(p.sf.state.cz.toDouble(), static_cast<double>(problems));
    QCOMPARE(p.sf.state.c1, counted);
}

void PracticeWindowTest::checkBeforeAnyProblemChangesNothing() {
    Practice p;
    QVERIFY(p.open());
    p.first->setFocus();
    Type(p.first, "3");
    p.answer->setFocus();
    Type(p.answer, "5");
    // With the two boxes filled the texts are "3", "+", "", "5", "" and "". The check must give no
    // feedback and must not clear the answer.
    const QStringList before = p.texts();

    p.click(p.check);
    QCOMPARE(p.texts(), before);
    QVERIFY(p.sf.state.cz.isEmpty());
    QCOMPARE(p.sf.state.c1, 0);
    // Checking draws nothing from the random sequence, so it cannot change which problem comes
    // first.
    QCOMPARE(p.random->used(), std::size_t{0});
}

void PracticeWindowTest::keysPressFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("出题 by Space") << "Command1" << int(Qt::Key_Space);
    // Return needs rows of its own: by default a QPushButton presses on Space, but on Return only
    // if it is a default or auto-default button.
    QTest::newRow("出题 by Return") << "Command1" << int(Qt::Key_Return);
    QTest::newRow("出题 by keypad Enter") << "Command1" << int(Qt::Key_Enter);
    QTest::newRow("确定 by Space") << "Command2" << int(Qt::Key_Space);
    QTest::newRow("确定 by Return") << "Command2" << int(Qt::Key_Return);
    QTest::newRow("退出 by Space") << "Command3" << int(Qt::Key_Space);
    QTest::newRow("退出 by Return") << "Command3" << int(Qt::Key_Return);
}

void PracticeWindowTest::keysPressFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    Practice p(Problems({Problem(7, 5, true), Problem(7, 5, true)}));
    QVERIFY(p.open());
    p.click(p.newProblem);
    // The right answer is typed but not checked, so that the branches below can tell whether a
    // button judged it.
    Type(p.answer, "12");

    // Tab from the answer box to the button: 确定 comes next, 退出 after it,
    // and 出题 two places further round.
    const int tabs = button == "Command2" ? 1 : button == "Command3" ? 2 : 4;
    for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), button);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));

    if (button == "Command1") {
        QCOMPARE(p.number->text(), QStringLiteral("第 2题"));
        // Going on to the next problem does not judge the answer left in the box, although 12 was
        // right.
        QCOMPARE(p.sf.state.c1, 0);
    } else if (button == "Command2") {
        QCOMPARE(p.feedback->text(), kPraiseText);
        QCOMPARE(p.number->text(), QStringLiteral("第 1题"));
    } else {
        QVERIFY(p.sf.results());
        QVERIFY(QTest::qWaitForWindowActive(p.sf.results()));
        // Opening the results does not judge the waiting answer either: no feedback appears.
        QCOMPARE(p.feedback->text(), QString());
    }
}

void PracticeWindowTest::quitWithoutProblemEndsProgram() {
    Practice p;
    QVERIFY(p.open());
    // Created before the press, since a spy records only the signals sent after it is connected.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    const int status = RunProgram([&] { p.click(p.quit); });
    QCOMPARE(status, 0);
    QVERIFY(!p.sf.isVisible());
    QCOMPARE(lastClosed.count(), 1);
    // With no problem set there is nothing to report, so 退出 ends the program without making a
    // results window at all.
    QVERIFY(!p.sf.results());
    QCOMPARE(VisibleWindowsNamed("cj"), 0);
}

void PracticeWindowTest::quitOpensResultsBeside() {
    Practice p(Problems({Problem(7, 5, true), Problem(9, 4, false)}));
    QVERIFY(p.open());
    p.click(p.newProblem);
    p.click(p.quit);

    // A QPointer turns null if the window is deleted, so a later check fails cleanly instead of
    // reading freed memory.
    const QPointer<cj> results = p.sf.results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));
    QVERIFY(p.sf.isVisible());
    // A problem set but never answered counts as wrong: one in all, none right, so one wrong and a
    // score of 0.
    QCOMPARE(Counts(results), QStringList({"  总计:  1", "  正确:  0", "  错误:  1", "  得分:  0"}));
    // A window of its own, not owned by SF's window and not modal.
    QVERIFY(results->isWindow());
    QVERIFY(!results->parentWidget());
    QVERIFY(!results->windowHandle()->transientParent());
    QCOMPARE(results->windowModality(), Qt::NonModal);

    // SF still takes input while the results are open.
    p.click(p.newProblem);
    QCOMPARE(p.number->text(), QStringLiteral("第 2题"));

    // 退出 again brings the same window back, which reports once more.
    p.sf.activateWindow();
    // The practice window must really be active first; otherwise the results window would still be
    // in front and the wait after 退出 would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&p.sf));
    p.click(p.quit);
    QVERIFY(QTest::qWaitForWindowActive(results));
    QCOMPARE(p.sf.results(), results.data());
    QCOMPARE(VisibleWindowsNamed("cj"), 1);
    // Two reports of eight lines each: the window is used again and keeps the first report above
    // the second.
    QCOMPARE(results->writtenLines().size(), 16);
    QCOMPARE(Counts(results), QStringList({"  总计:  2", "  正确:  0", "  错误:  2", "  得分:  0"}));
}

void PracticeWindowTest::quitRestoresMinimizedResults() {
    Practice p(Problem(7, 5, true));
    QVERIFY(p.open());
    p.click(p.newProblem);
    p.click(p.quit);
    const QPointer<cj> results = p.sf.results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));

    results->showMinimized();
    // The window system minimises in its own time, so the test waits for it; without that, 退出
    // could be pressed before there was anything to restore.
    QTRY_VERIFY(results->isMinimized());
    p.sf.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.sf));
    p.click(p.quit);
    QTRY_VERIFY(!results->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(results));
    QCOMPARE(results->writtenLines().size(), 16);
}

// The results window does not go with the practice window: it keeps its
// report (WindowRulesTest follows it to the program's end).
void PracticeWindowTest::resultsStayAfterPractice() {
    QPointer<cj> results;
    {
        Practice p(Problem(7, 5, true));
        QVERIFY(p.open());
        p.click(p.newProblem);
        p.click(p.quit);
        results = p.sf.results();
        QVERIFY(results);
        QVERIFY(QTest::qWaitForWindowActive(results));
        // Set only after the checks above: if one of them fails and returns early, the destructor
        // still removes the results window.
        p.keepResults = true;
    }
    // The practice window has been destroyed by now; the results window must still be there and on
    // screen.
    QVERIFY(results && results->isVisible());
    QCOMPARE(Counts(results), QStringList({"  总计:  1", "  正确:  0", "  错误:  1", "  得分:  0"}));
    // With keepResults set nothing else deletes the window, and left open it would still be
    // counted by VisibleWindowsNamed in a later test.
    delete results.data();
}

void PracticeWindowTest::wholeRun() {
    // The third problem's first pair sums past twenty and is drawn again.
    Practice p(Problems(
        {Problem(7, 5, true), Problem(9, 4, false), {Draw(15), Draw(10), Draw(3), Draw(8), 0.25f}}));
    QVERIFY(p.open());

    p.click(p.newProblem);
    QCOMPARE(p.texts().mid(0, 3), QStringList({"7", "+", "5"}));
    p.answerWith("１２");  // typed with a Chinese input method
    QCOMPARE(p.feedback->text(), kPraiseText);

    p.click(p.newProblem);
    QCOMPARE(p.texts().mid(0, 3), QStringList({"9", "-", "4"}));
    p.answerWith("13");
    QCOMPARE(p.feedback->text(), kEncouragementText);

    p.click(p.quit);
    QPointer<cj> results = p.sf.results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));
    // One right of two gives 50.
    QCOMPARE(Counts(results), QStringList({"  总计:  2", "  正确:  1", "  错误:  1", "  得分:  50"}));
    QCOMPARE(Rating(results), QStringLiteral("  请继续努力!"));

    // 继续做题: back to SF exactly as it was left.
    const QStringList before = p.texts();
    // The practice window's own record of its focus, which it keeps while the results window is
    // active; QApplication::focusWidget() would name a control of the results window here.
    QWidget* focusBefore = p.sf.focusWidget();
    QCOMPARE(focusBefore, p.quit);
    auto* goOn = results->findChild<QPushButton*>("Command1");
    QVERIFY(goOn);
    QCOMPARE(goOn->text(), QStringLiteral("继续做题"));
    QTest::mouseClick(goOn, Qt::LeftButton);
    // The deletion waits for the event loop, so the pointer turns null a little after the click.
    QTRY_VERIFY(results.isNull());  // closed and deleted
    QVERIFY(QTest::qWaitForWindowActive(&p.sf));
    QCOMPARE(QApplication::focusWidget(), focusBefore);
    QCOMPARE(p.texts(), before);
    // Going on keeps the counts, so the next problem is the third and not a new first.
    QCOMPARE(p.sf.state.cz.toDouble(), 2.0);
    QCOMPARE(p.sf.state.c1, 1);

    p.click(p.newProblem);
    // The draws 15 and 10 add up to 25 and are dropped; 3 and 8 follow, shown with the larger
    // first.
    QCOMPARE(p.texts().mid(0, 3), QStringList({"8", "+", "3"}));
    QCOMPARE(p.number->text(), QStringLiteral("第 3题"));
    p.answerWith("11");
    QCOMPARE(p.feedback->text(), kPraiseText);

    p.click(p.quit);
    results = p.sf.results();
    QVERIFY(results);
    QVERIFY(QTest::qWaitForWindowActive(results));
    QCOMPARE(results->writtenLines().size(), 8);  // a fresh window
    // 2 of 3 is 66.67 percent, and the score is cut to 66, not rounded to 67.
    QCOMPARE(Counts(results), QStringList({"  总计:  3", "  正确:  2", "  错误:  1", "  得分:  66"}));
    QCOMPARE(Rating(results), QStringLiteral("  请更进一步!"));
    // Three values each for the first two problems and five for the third, whose pair was drawn
    // twice: 3 + 3 + 5 = 11.
    QCOMPARE(p.random->used(), std::size_t{11});
}

void PracticeWindowTest::screenshot() {
    Practice p(Problems({Problem(9, 4, false), Problem(7, 5, true)}));
    QVERIFY(p.open());
    p.click(p.newProblem);
    // 9 - 4 is 5, so 13 is wrong; the picture is taken after the second problem, with its right
    // answer and the praise showing.
    p.answerWith("13");
    p.click(p.newProblem);
    p.answerWith("12");
    QCOMPARE(p.feedback->text(), kPraiseText);
    // Waits for the focus to settle on 确定, since the style may draw the focused control
    // differently and the picture should come out the same on each run.
    QTRY_COMPARE(QApplication::focusWidget(), p.check);

    const QImage image = p.sf.grab().toImage();
    // grab() gives device pixels, so on a scaled screen the picture is larger than the window's
    // 428 by 315 by that ratio.
    QCOMPARE(image.size(), QSize(428, 315) * p.sf.devicePixelRatio());
    // QImage::save does not create missing directories; mkpath does, and also returns true if the
    // directory is already there.
    QVERIFY(QDir().mkpath(JIAJIAN_SCREENSHOT_DIR));
    const QString path = QDir(JIAJIAN_SCREENSHOT_DIR).filePath("practice.png");
    QVERIFY2(image.save(path), qPrintable(path));
}

JIAJIAN_WINDOW_TEST_MAIN(PracticeWindowTest)

#include "practice_window_test.moc"
