// The frame every window shares (windows/qt/frame.h): the title bar and client
// rectangle, the fonts through their substitutions, the table-built controls
// with their rectangles, focus order and keys, and EndProgram. What holds for
// every window is checked on all three; what BuildControls does with a table
// is checked on a small window of the test's own.

#include "window_test_support.h"

#include "about_window.h"
#include "frame.h"
#include "pointers.h"
#include "practice.h"
#include "practice_window.h"
#include "results_window.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>

using namespace jiajian;
using namespace jiajian::testing;

namespace {

// Text made of CJK ideographs only, so that no Latin face draws any of it.
const QString kHanText = QStringLiteral("二十以内加减法练习继续做题");

// The faces each family of the program may be drawn in on Debian.
QStringList AllowedFamilies(Face face) {
    switch (face) {
    case Face::Li: return {"LXGW WenKai", "霞鹜文楷", "AR PL UKai CN"};
    case Face::Hei: return {"WenQuanYi Zen Hei", "Noto Sans CJK SC"};
    case Face::Song:
    case Face::WindowDefault: return {"AR PL UMing CN", "Noto Serif CJK SC"};
    }
    return {};
}

// The window's controls that take part in the focus chain, starting with the
// one focused, as Tab visits them, until the chain comes back round.
QStringList NamesAlongTab(QWidget& window, Qt::KeyboardModifiers modifiers, int limit) {
    QStringList names;
    QWidget* start = QApplication::focusWidget();
    if (!start) return names;
    QWidget* current = start;
    for (int step = 0; step < limit; ++step) {
        names.append(current->objectName());
        QTest::keyClick(current, Qt::Key_Tab, modifiers);
        current = QApplication::focusWidget();
        if (!current || current == start || current->window() != &window) break;
    }
    return names;
}

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Every window of the program, made as the program makes it.
struct ProgramWindows {
    PracticeState counters;
    WindowFactory about = [] { return std::make_unique<jiajian::about>(); };
    WindowFactory practice = [] { return std::make_unique<SF>(); };
    WindowFactory results = [this] { return std::make_unique<cj>(counters); };
};

// A window built from a table the way the program's windows are, over a
// background it paints itself in green: where green shows, nothing else was
// painted.
const QColor kFixtureGreen{0, 160, 0};
const QColor kFixturePurple{192, 0, 192};

const forms::Control kFixtureTable[] = {
    {.kind = Kind::Label, .name = "Caption", .text = "第一个数", .rect = {360, 1080, 855, 375}},
    {.kind = Kind::TextBox, .name = "Box", .rect = {360, 1560, 735, 615},
     .font = {.face = Face::Song, .points = 26.25}, .namedBy = "答案"},
    {.kind = Kind::Button, .name = "First", .text = "出题", .rect = {360, 4080, 1335, 495},
     .font = {.face = Face::Li, .points = 15.75}, .tip = "单击此处出题", .pointer = forms::Pointer::Brush},
    {.kind = Kind::Label, .name = "Heading", .text = "二十以内加减法练习", .rect = {720, 240, 4860, 525},
     .font = {.face = Face::Li, .points = 26.25}, .colour = forms::Rgb{192, 0, 192}},
    {.kind = Kind::Button, .name = "Second", .text = "退出", .rect = {4320, 4080, 1335, 495},
     .pointer = forms::Pointer::Exit},
};

const forms::Form kFixtureForm{
    .name = "Fixture", .caption = "测试", .background = {192, 192, 192}, .controls = kFixtureTable};

class FixtureWindow final : public QWidget {
public:
    FixtureWindow() {
        ApplyFrame(this, kFixtureForm);
        controls = BuildControls(this, kFixtureForm.controls);
    }

    template <typename T>
    T* control(const char* name) const {
        return findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    std::vector<QWidget*> controls;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kFixtureGreen);
    }
};

bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

Q_DECLARE_METATYPE(jiajian::Face)
Q_DECLARE_METATYPE(WindowFactory)

class FrameTest final : public QObject {
    Q_OBJECT

    ProgramWindows windows_;

    void addWindowRows() {
        QTest::addColumn<WindowFactory>("make");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("about") << windows_.about << QStringList{"Command1"};
        QTest::newRow("SF") << windows_.practice
                            << QStringList{"Text1", "Command1", "Text2", "Text3", "Command2", "Command3"};
        QTest::newRow("cj") << windows_.results << QStringList{"Command1", "Command2"};
    }

private slots:
    void everyWindowHasTheSameFrame_data() { addWindowRows(); }
    void everyWindowHasTheSameFrame() {
        QFETCH(WindowFactory, make);
        const std::unique_ptr<QWidget> window = make();

        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(window->windowType(), Qt::Window);
        for (Qt::WindowType wanted : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                      Qt::WindowCloseButtonHint})
            QVERIFY2(flags.testFlag(wanted), qPrintable(QString::number(wanted, 16)));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        QVERIFY(ShowActive(*window));
        QCOMPARE(window->geometry(), QRect(99, 90, 428, 315));

        // The window default font: 宋体 at 9 points, 12 pixels, regular.
        QCOMPARE(window->font().pixelSize(), 12);
        QCOMPARE(window->font().weight(), QFont::Normal);
        const QStringList drawn = DrawingFamilies(window->font(), kHanText);
        QVERIFY2(!drawn.isEmpty(), "no glyph runs");
        for (const QString& family : drawn)
            QVERIFY2(AllowedFamilies(Face::Song).contains(family, Qt::CaseInsensitive), qPrintable(family));

        // Resizable, and the controls stay where they are and keep their size.
        QVERIFY(window->minimumSize() != window->maximumSize());
        QHash<QWidget*, QRect> before;
        const auto children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(!children.isEmpty());
        for (QWidget* child : children) before.insert(child, child->geometry());
        window->resize(600, 450);
        QTRY_COMPARE(window->size(), QSize(600, 450));
        for (QWidget* child : children) QCOMPARE(child->geometry(), before.value(child));
        window->resize(300, 200);
        QTRY_COMPARE(window->size(), QSize(300, 200));
        for (QWidget* child : children) QCOMPARE(child->geometry(), before.value(child));
    }

    // Tab visits the focusable controls in the table's order and comes back
    // round; Shift+Tab goes the other way; labels are never visited.
    void focusStartsOnTheFirstControlAndFollowsTheTable_data() { addWindowRows(); }
    void focusStartsOnTheFirstControlAndFollowsTheTable() {
        QFETCH(WindowFactory, make);
        QFETCH(QStringList, tabOrder);
        const std::unique_ptr<QWidget> window = make();
        QVERIFY(ShowActive(*window));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), tabOrder.first());

        const int limit = 2 * static_cast<int>(window->children().size());
        QCOMPARE(NamesAlongTab(*window, Qt::NoModifier, limit), tabOrder);
        QCOMPARE(QApplication::focusWidget()->objectName(), tabOrder.first());

        QStringList backwards{tabOrder.first()};
        for (qsizetype i = tabOrder.size() - 1; i > 0; --i) backwards.append(tabOrder.at(i));
        QCOMPARE(NamesAlongTab(*window, Qt::ShiftModifier, limit), backwards);

        for (QLabel* label : window->findChildren<QLabel*>()) {
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            // A click on a label leaves the focus where it was.
            QWidget* focused = QApplication::focusWidget();
            QTest::mouseClick(label, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), focused);
        }
    }

    // Buttons: a caption with no "&" shortcut, never a default button, named
    // by their caption; labels named by their text; text boxes by the caption
    // over them.
    void captionsAndAccessibleNames_data() { addWindowRows(); }
    void captionsAndAccessibleNames() {
        QFETCH(WindowFactory, make);
        const std::unique_ptr<QWidget> window = make();
        int checked = 0;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            QVERIFY2(accessible, qPrintable(child->objectName()));
            const QString name = accessible->text(QAccessible::Name);
            if (auto* button = qobject_cast<QPushButton*>(child)) {
                QVERIFY2(!button->text().isEmpty(), qPrintable(child->objectName()));
                QVERIFY2(!button->text().contains(QLatin1Char('&')), qPrintable(button->text()));
                QVERIFY(!button->isDefault());
                QVERIFY(!button->autoDefault());
                QCOMPARE(name, button->text());
            } else if (auto* label = qobject_cast<QLabel*>(child)) {
                QCOMPARE(name, label->text());
            } else if (qobject_cast<QLineEdit*>(child)) {
                QVERIFY2(!name.isEmpty(), qPrintable(child->objectName()));
            } else {
                QFAIL(qPrintable(QStringLiteral("unexpected control ") + child->objectName()));
            }
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    // Sizes are points x 4/3 rounded to whole pixels, always regular, and
    // the glyphs come from the faces the substitutions name.
    void fontsAreDrawnInTheirSubstitutes_data() {
        QTest::addColumn<Face>("face");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("隶书 26.25 pt is 35 px") << Face::Li << 26.25 << 35;
        QTest::newRow("隶书 15.75 pt is 21 px") << Face::Li << 15.75 << 21;
        QTest::newRow("黑体 21.75 pt is 29 px") << Face::Hei << 21.75 << 29;
        QTest::newRow("黑体 15.75 pt is 21 px") << Face::Hei << 15.75 << 21;
        QTest::newRow("宋体 26.25 pt is 35 px") << Face::Song << 26.25 << 35;
        QTest::newRow("宋体 14.25 pt is 19 px") << Face::Song << 14.25 << 19;
        QTest::newRow("宋体 11 pt rounds up to 15 px") << Face::Song << 11.0 << 15;
        QTest::newRow("宋体 10 pt rounds down to 13 px") << Face::Song << 10.0 << 13;
        QTest::newRow("window default is 宋体 12 px whatever the points") << Face::WindowDefault << 30.0 << 12;
    }
    void fontsAreDrawnInTheirSubstitutes() {
        QFETCH(Face, face);
        QFETCH(double, points);
        QFETCH(int, pixels);
        const QFont font = MakeFont({.face = face, .points = points});
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic());

        const QList<QRawFont> faces = DrawingFonts(font, kHanText);
        QVERIFY2(!faces.isEmpty(), "no glyph runs");
        for (const QRawFont& drawing : faces) {
            QVERIFY2(AllowedFamilies(face).contains(drawing.familyName(), Qt::CaseInsensitive),
                     qPrintable(drawing.familyName()));
            QCOMPARE(drawing.pixelSize(), qreal(pixels));
            // Where the face comes in several weights, the regular one draws
            // (AR PL UMing has only its light one).
            if (QFontDatabase::styles(drawing.familyName()).contains(QLatin1String("Regular")))
                QCOMPARE(drawing.styleName(), QStringLiteral("Regular"));
            QVERIFY2(!drawing.styleName().contains(QLatin1String("Bold")), qPrintable(drawing.styleName()));
        }
    }

    // A table's controls: at their twip rectangles divided by 15, in their
    // fonts, with their pointers; labels let what the window paints show
    // through around their letters.
    void controlsComeOutOfTheTable() {
        FixtureWindow window;
        QCOMPARE(window.controls.size(), std::size(kFixtureTable));
        struct Expected {
            const char* name;
            QRect pixels;
            int fontPixels;
        };
        const Expected expected[] = {
            {"Caption", {24, 72, 57, 25}, 12}, {"Box", {24, 104, 49, 41}, 35},
            {"First", {24, 272, 89, 33}, 21},  {"Heading", {48, 16, 324, 35}, 35},
            {"Second", {288, 272, 89, 33}, 12},
        };
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QWidget* control = window.controls[i];
            QVERIFY(control);
            QCOMPARE(control->objectName(), QString::fromLatin1(expected[i].name));
            QCOMPARE(control->parentWidget(), &window);
            QCOMPARE(control->geometry(), expected[i].pixels);
            QCOMPARE(control->font().pixelSize(), expected[i].fontPixels);
        }

        auto* first = window.control<QPushButton>("First");
        auto* second = window.control<QPushButton>("Second");
        auto* box = window.control<QLineEdit>("Box");
        QVERIFY(first && second && box);
        const std::pair<QPushButton*, const PointerImage*> pointers[] = {{first, &kBrush}, {second, &kExit}};
        for (const auto& [button, pointer] : pointers) {
            QCOMPARE(PointerMismatch(button, *pointer), QString());
        }
        QCOMPARE(box->cursor().shape(), Qt::IBeamCursor);

        QVERIFY(ShowActive(window));
        const QImage picture = window.grab().toImage();
        for (const char* name : {"Caption", "Heading"}) {
            auto* label = window.control<QLabel>(name);
            QVERIFY(label);
            const QRect area = label->geometry();
            const int green = CountPixels(picture, area, [](QColor c) { return c == kFixtureGreen; });
            const int grey = CountPixels(picture, area, [](QColor c) { return c == QColor(192, 192, 192); });
            QVERIFY2(green > area.width() * area.height() / 2, name);
            QCOMPARE(grey, 0);
        }
        // The heading's letters are drawn in its colour.
        const int purple = CountPixels(picture, window.control<QLabel>("Heading")->geometry(),
                                       [](QColor c) { return Near(c, kFixturePurple, 24); });
        QVERIFY2(purple > 50, qPrintable(QString::number(purple)));
    }

    // Space or Enter presses the focused button and no other, once however
    // long the key is held (a held Enter on 出题 sets one problem, not one per
    // key repeat); Enter in a text box presses nothing.
    void keysPressOnlyTheFocusedButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("firstPresses");
        QTest::addColumn<int>("secondPresses");
        QTest::newRow("Space on the first button") << "First" << int(Qt::Key_Space) << 0 << 1 << 0;
        QTest::newRow("Return on the first button") << "First" << int(Qt::Key_Return) << 0 << 1 << 0;
        QTest::newRow("Enter on the second button") << "Second" << int(Qt::Key_Enter) << 0 << 0 << 1;
        QTest::newRow("Space on the second button") << "Second" << int(Qt::Key_Space) << 0 << 0 << 1;
        QTest::newRow("Return held on a button") << "First" << int(Qt::Key_Return) << 3 << 1 << 0;
        QTest::newRow("Enter held on a button") << "Second" << int(Qt::Key_Enter) << 3 << 0 << 1;
        QTest::newRow("Space held on a button") << "First" << int(Qt::Key_Space) << 3 << 1 << 0;
        QTest::newRow("Return in the text box") << "Box" << int(Qt::Key_Return) << 0 << 0 << 0;
        QTest::newRow("Enter in the text box") << "Box" << int(Qt::Key_Enter) << 0 << 0 << 0;
        QTest::newRow("Enter held in the text box") << "Box" << int(Qt::Key_Enter) << 3 << 0 << 0;
        QTest::newRow("Escape on a button") << "First" << int(Qt::Key_Escape) << 0 << 0 << 0;
    }
    void keysPressOnlyTheFocusedButton() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(int, firstPresses);
        QFETCH(int, secondPresses);
        FixtureWindow window;
        auto* first = window.control<QPushButton>("First");
        auto* second = window.control<QPushButton>("Second");
        QVERIFY(first && second);
        QSignalSpy firstSpy(first, &QPushButton::clicked);
        QSignalSpy secondSpy(second, &QPushButton::clicked);

        QVERIFY(ShowActive(window));
        QTRY_COMPARE(QApplication::focusWidget(), window.control<QLineEdit>("Box"));
        for (int step = 0; step < 4 && QApplication::focusWidget()->objectName() != focus; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* target = QApplication::focusWidget();
        QCOMPARE(target->objectName(), focus);

        HoldKey(target, Qt::Key(key), repeats);
        QTRY_COMPARE(firstSpy.count(), firstPresses);
        QTRY_COMPARE(secondSpy.count(), secondPresses);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(window.isVisible());
    }

    // Declared last: ending the program leaves the application quitting.
    void endProgramClosesEveryWindowAndEndsTheLoop() {
        FixtureWindow fixture;
        jiajian::about first;
        SF practice;
        cj results(windows_.counters, &practice);
        QWidget* all[] = {&fixture, &first, &practice, &results};
        for (QWidget* w : all) w->show();
        for (QWidget* w : all) QVERIFY(QTest::qWaitForWindowExposed(w));

        QTimer::singleShot(0, [] { EndProgram(); });
        QEventLoop loop;
        QCOMPARE(loop.exec(), 0);
        for (QWidget* w : all) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
};

JIAJIAN_WINDOW_TEST_MAIN(FrameTest)

#include "frame_test.moc"
