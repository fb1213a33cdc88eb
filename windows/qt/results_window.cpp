#include "results_window.h"

#include "accessibility.h"
#include "binding.h"
#include "frame.h"
#include "practice.h"
#include "report.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace jiajian {

cj::cj(const PracticeState& counters, QWidget* beneath)
    : cj(std::shared_ptr<const PracticeState>(std::shared_ptr<const PracticeState>(), &counters), beneath) {}

cj::cj(std::shared_ptr<const PracticeState> counters, QWidget* beneath)
    : m_counters(std::move(counters)), m_beneath(beneath), m_sky(PictureResource(forms::Results().picture)) {
    InstallAccessibility();
    BuildForm(this, forms::Results());
    Command1 = Control<QPushButton>(this, "Command1");
    Command2 = Control<QPushButton>(this, "Command2");
    Label1 = Control<QLabel>(this, "Label1");

    connect(Command1, &QPushButton::clicked, this, &cj::Command1Click);
    connect(Command2, &QPushButton::clicked, this, [] { EndProgram(); });
}

bool cj::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Activate();
    return QWidget::event(e);
}

void cj::Activate() {
    const ScoreReport report = BuildReport(m_counters->cz, m_counters->c1);
    // The surface is never cleared while the window is open: each report goes
    // below the one before.
    const int piecesBefore = static_cast<int>(spokenPieces().size());
    QStringList latest;
    for (const std::string& line : report.lines) latest.append(QString::fromStdString(line));
    m_lines.append(latest);
    Label1->setText(QString::fromStdString(report.rating));
    // Spoken as the window becomes active: the report just written and the rating.
    setAccessibleDescription(ToQString(rules::SpokenReport(report)));
    PiecesAdded(this, piecesBefore);
    update();
}

QList<SpokenPiece> cj::spokenPieces() const {
    // The same places as paintEvent draws the lines at.
    const QFontMetrics metrics(font());
    QList<SpokenPiece> pieces;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (line.trimmed().isEmpty()) continue;
        const QRect drawn(0, static_cast<int>(i) * metrics.height(), metrics.horizontalAdvance(line), metrics.height());
        pieces.append(SpokenPiece{.text = line, .rect = drawn});
    }
    return pieces;
}

void cj::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Unscaled from the top-left corner, cut off at the client area's edges.
    painter.drawPixmap(0, 0, m_sky);
    painter.setFont(font());
    painter.setPen(ToQColor(forms::kWindowTextColour));
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : m_lines) {
        painter.drawText(0, baseline, line);  // no background behind the letters
        baseline += metrics.height();
    }
}

void cj::Command1Click() {
    close();
    // Closing alone does not re-activate the window beneath everywhere.
    if (m_beneath) {
        // X11 does not activate a minimized window: restore it first.
        m_beneath->setWindowState(m_beneath->windowState() & ~Qt::WindowMinimized);
        m_beneath->raise();
        m_beneath->activateWindow();
    }
}

}  // namespace jiajian
