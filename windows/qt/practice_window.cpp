#include "practice_window.h"

#include "frame.h"
#include "random.h"
#include "results_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace jiajian {

SF::SF() : SF(std::make_unique<ClockRandom>()) {}

SF::SF(std::unique_ptr<RandomSource> random) : m_random(std::move(random)) {
    BuildForm(this, forms::Practice());
    Text1 = Control<QLineEdit>(this, "Text1");
    Command1 = Control<QPushButton>(this, "Command1");
    Text2 = Control<QLineEdit>(this, "Text2");
    Text3 = Control<QLineEdit>(this, "Text3");
    Label1 = Control<QLabel>(this, "Label1");
    Label2 = Control<QLabel>(this, "Label2");
    Command2 = Control<QPushButton>(this, "Command2");
    Command3 = Control<QPushButton>(this, "Command3");
    Label3 = Control<QLabel>(this, "Label3");
    Label4 = Control<QLabel>(this, "Label4");
    Label5 = Control<QLabel>(this, "Label5");
    Label6 = Control<QLabel>(this, "Label6");
    Label7 = Control<QLabel>(this, "Label7");
    Label8 = Control<QLabel>(this, "Label8");

    connect(Command1, &QPushButton::clicked, this, &SF::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &SF::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &SF::Command3Click);
}

// An open results window stays open: it keeps its report and the counters
// it reads, and the program ends when it closes too.
SF::~SF() = default;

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
        FitLabel(Label7);
        break;
    case ViewText::ProblemNumber: Label8->setText(s); break;
    case ViewText::FirstNumber: SetBoxText(Text1, s); break;
    case ViewText::SecondNumber: SetBoxText(Text2, s); break;
    case ViewText::Answer: SetBoxText(Text3, s); break;
    }
}

void SF::FocusAnswer() { Text3->setFocus(Qt::OtherFocusReason); }

void SF::Command1Click() { NewProblem(state, *this, *m_random); }

void SF::Command2Click() { CheckAnswer(state, *this); }

void SF::Command3Click() {
    if (!AnyProblemSet(state)) {
        EndProgram();
        return;
    }
    if (!m_results) {
        // A top-level window of its own, so it has its own taskbar button.
        m_results = new cj(m_state, this);
        m_results->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Opening a window that is already open makes it active again, which
    // writes a further report. A minimized window is restored first: X11
    // does not activate a window that is not on the screen.
    m_results->setWindowState(m_results->windowState() & ~Qt::WindowMinimized);
    m_results->show();
    m_results->raise();
    m_results->activateWindow();
}

}  // namespace jiajian
