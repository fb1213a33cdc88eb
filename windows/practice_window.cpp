/*
 * Runs the practice window, which shows a problem, takes an answer and leads on to the results.
 * The constructor builds the widgets from kControls and binds them to members by row number. Two
 * buttons hand the drill state and the window itself to NewProblem and CheckAnswer, while Text,
 * SetText and FocusAnswer let code outside the window reach the fields by role without touching a
 * widget. The third button either ends the program or opens the results window, which is given the
 * same state.
 */
#include "practice_window.h"

#include "frame.h"
#include "pointers.h"
#include "random.h"
#include "results_window.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace jiajian {
namespace {

const QColor kBackground{128, 255, 255};
const QColor kNumberBlue{0, 0, 192};
const QColor kRed{255, 0, 0};
const QColor kBlack{0, 0, 0};
const QColor kPurple{192, 0, 192};
const QColor kDarkRed{64, 0, 0};

constexpr FontSpec kNumberFont{Face::Song, 26.25};
constexpr FontSpec kSignFont{Face::Hei, 21.75};
constexpr FontSpec kButtonFont{Face::Li, 15.75, true};

// In tab order.
const ControlSpec kControls[] = {
    {Kind::TextBox, "Text1", "", {360, 1560, 735, 615}, kNumberFont, kNumberBlue, nullptr, nullptr, false,
     "第一个数"},
    {Kind::Button, "Command1", "出题", {360, 4080, 1335, 495}, kButtonFont, {}, "单击此处出题", &kBrush},
    {Kind::TextBox, "Text2", "", {2400, 1560, 735, 615}, kNumberFont, kNumberBlue, nullptr, nullptr, false,
     "第二个数"},
    {Kind::TextBox, "Text3", "", {4440, 1560, 735, 615}, kNumberFont, kRed, nullptr, &kPen, false, "答案"},
    {Kind::Label, "Label1", "+", {1560, 1560, 495, 495}, kSignFont, kBlack},
    {Kind::Label, "Label2", "=", {3720, 1560, 495, 495}, kSignFont, kBlack},
    {Kind::Button, "Command2", "确定", {2280, 4080, 1335, 495}, kButtonFont, {}, "单击此处判断对错", &kRulers},
    {Kind::Button, "Command3", "退出", {4320, 4080, 1335, 495}, kButtonFont, {}, "再见", &kExit},
    {Kind::Label, "Label3", "第一个数", {360, 1080, 855, 375}},
    {Kind::Label, "Label4", "第二个数", {2400, 1080, 855, 375}},
    {Kind::Label, "Label5", "答案", {4560, 1080, 855, 375}},
    {Kind::Label, "Label6", "二十以内加减法练习", {720, 240, 4860, 525}, {Face::Li, 26.25}, kPurple, nullptr,
     nullptr, true},
    {Kind::Label, "Label7", "", {240, 2880, 270, 525}, {Face::Li, 26.25}, kRed, nullptr, nullptr, true},
    {Kind::Label, "Label8", "", {360, 2280, 2175, 615}, {Face::Song, 14.25}, kDarkRed},
};

}  // namespace

// Ordinary construction uses a ClockRandom; the other constructor lets the caller choose the
// source, for instance one with a known sequence.
SF::SF() : SF(std::make_unique<ClockRandom>()) {}

SF::SF(std::unique_ptr<RandomSource> random) : m_random(std::move(random)) {
    setObjectName(QStringLiteral("SF"));
    ApplyFrame(this, QStringLiteral("一百以内加减法练习"), kBackground);
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon.xpm")));

    const auto c = BuildControls(this, kControls);
    // The indexes follow the rows of kControls, and the casts are not checked at run time. Adding,
    // removing or moving a row means changing the numbers here too: row 1 is the button Command1,
    // row 3 the text box Text3.
    Text1 = static_cast<QLineEdit*>(c[0]);
    Command1 = static_cast<QPushButton*>(c[1]);
    Text2 = static_cast<QLineEdit*>(c[2]);
    Text3 = static_cast<QLineEdit*>(c[3]);
    Label1 = static_cast<QLabel*>(c[4]);
    Label2 = static_cast<QLabel*>(c[5]);
    Command2 = static_cast<QPushButton*>(c[6]);
    Command3 = static_cast<QPushButton*>(c[7]);
    Label3 = static_cast<QLabel*>(c[8]);
    Label4 = static_cast<QLabel*>(c[9]);
    Label5 = static_cast<QLabel*>(c[10]);
    Label6 = static_cast<QLabel*>(c[11]);
    Label7 = static_cast<QLabel*>(c[12]);
    Label8 = static_cast<QLabel*>(c[13]);

    connect(Command1, &QPushButton::clicked, this, &SF::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &SF::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &SF::Command3Click);
}

// Runs before the members are destroyed, so the results window goes while the state it was given
// still exists. If the pointer is null, delete does nothing.
SF::~SF() { delete m_results.data(); }

cj* SF::results() const { return m_results; }

std::string SF::Text(ViewText which) const {
    switch (which) {
    case ViewText::Sign: return Label1->text().toStdString();
    case ViewText::Feedback: return Label7->text().toStdString();
    case ViewText::ProblemNumber: return Label8->text().toStdString();
    case ViewText::FirstNumber: return Text1->text().toStdString();
    case ViewText::SecondNumber: return Text2->text().toStdString();
    case ViewText::Answer: return Text3->text().toStdString();
    }
    return {};
}

void SF::SetText(ViewText which, std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    switch (which) {
    case ViewText::Sign: Label1->setText(s); break;
    case ViewText::Feedback:
        Label7->setText(s);
        // Label7 is auto-size, so it is refitted once the new text is in; the other fields written
        // here keep their table size.
        FitLabel(Label7);
        break;
    case ViewText::ProblemNumber: Label8->setText(s); break;
    case ViewText::FirstNumber: Text1->setText(s); break;
    case ViewText::SecondNumber: Text2->setText(s); break;
    case ViewText::Answer: Text3->setText(s); break;
    }
}

// With OtherFocusReason a line edit does not select its text, as it does when reached by Tab.
void SF::FocusAnswer() { Text3->setFocus(Qt::OtherFocusReason); }

void SF::Command1Click() { NewProblem(state, *this, *m_random); }

void SF::Command2Click() { CheckAnswer(state, *this); }

void SF::Command3Click() {
    // Zero or less ends the program; from 1 upwards the results window opens.
    if (!(state.cz > Value::Int16(0))) {
        EndProgram();
        return;
    }
    // An open results window is used again, so a second click does not make another.
    if (!m_results) {
        // A top-level window of its own, so it has its own taskbar button.
        m_results = new cj(state, this);
        m_results->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Opening a window that is already open makes it active again, which
    // writes a further report. A minimized window is restored first: X11
    // does not activate a window that is not on the screen.
    m_results->setWindowState(m_results->windowState() & ~Qt::WindowMinimized);
    // show() changes nothing on a window already visible; raise() and activateWindow() then bring
    // it to the front and ask for the focus.
    m_results->show();
    m_results->raise();
    m_results->activateWindow();
}

}  // namespace jiajian
