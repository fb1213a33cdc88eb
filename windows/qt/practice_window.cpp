#include "practice_window.h"

#include "accessibility.h"
#include "binding.h"
#include "frame.h"
#include "random.h"
#include "results_window.h"
#include "text_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace jiajian {

SF::SF() : SF(std::make_unique<ClockRandom>()) {}

SF::SF(std::unique_ptr<RandomSource> random) : m_random(std::move(random)) {
    InstallAccessibility();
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

QWidget* SF::Shows(ViewText which) const {
    return findChild<QWidget*>(ToQString(rules::ControlOf(which)), Qt::FindDirectChildrenOnly);
}

std::string SF::Text(ViewText which) const {
    if (which == ViewText::Answer && m_emptyAnswerOnFocus) return {};
    const QWidget* control = Shows(which);
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) return box->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
    return {};
}

void SF::SetText(ViewText which, std::string_view text) {
    const QString s = ToQString(text);
    QWidget* control = Shows(which);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(s);
        FitLabel(label);
        return;
    }
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!box) return;
    if (which == ViewText::Answer) {
        // The drill empties the answer box just before it puts the focus
        // there. Emptied first, the box would move its caret while another
        // control has the focus, and a screen reader that sees the caret
        // event only once the focus has arrived takes the box as focused
        // already and leaves the focus move unspoken. So a box without the
        // focus is emptied as the focus arrives, within the same handler.
        m_emptyAnswerOnFocus = s.isEmpty() && !Text3->hasFocus() && !Text3->text().isEmpty();
        if (m_emptyAnswerOnFocus) return;
    }
    SetBoxText(box, s);
}

void SF::FocusAnswer() {
    // Described before the focus arrives, so that a screen reader speaks the
    // box together with what it is about.
    DescribeAnswerBox();
    m_focusMovedToAnswer = !Text3->hasFocus();
    Text3->setFocus(Qt::OtherFocusReason);
    EmptyAnswerNow();
}

void SF::EmptyAnswerNow() {
    if (!m_emptyAnswerOnFocus) return;
    m_emptyAnswerOnFocus = false;
    SetBoxText(Text3, QString());
}

QList<SpokenPiece> SF::spokenPieces() const {
    return {SpokenPiece{.text = m_announcement,
                        .rect = QRect(Label7->geometry().topLeft(), QSize(0, 0)),
                        .announcement = true,
                        .showing = !m_announcement.isEmpty()}};
}

void SF::DescribeAnswerBox() {
    // The feedback, then the problem as the window shows it once one is set.
    const QString description = ToQString(rules::AnswerDescription(*this));
    if (Text3->accessibleDescription() != description) Text3->setAccessibleDescription(description);
}

void SF::Announce(const QString& text) {
    if (!m_announcement.isEmpty()) PieceShown(this, 0, false);
    m_announcement = text;
    if (!text.isEmpty()) PieceShown(this, 0, true);
}

void SF::Command1Click() {
    m_focusMovedToAnswer = false;
    NewProblem(state, *this, *m_random);
    EmptyAnswerNow();
    DescribeAnswerBox();
    // The new problem is heard with the answer box; should the focus have
    // been there already, the announcement speaks it.
    Announce(m_focusMovedToAnswer ? QString() : Text3->accessibleDescription());
}

void SF::Command2Click() {
    m_focusMovedToAnswer = false;
    CheckAnswer(state, *this);
    EmptyAnswerNow();
    DescribeAnswerBox();
    // A wrong answer takes the focus back into the emptied answer box, which
    // speaks the feedback with the problem; otherwise the announcement does.
    Announce(m_focusMovedToAnswer ? QString() : Label7->text());
}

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
