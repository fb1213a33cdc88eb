#include "results_window.h"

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
    for (const std::string& line : report.lines) m_lines.append(QString::fromStdString(line));
    setAccessibleDescription(m_lines.join(QLatin1Char('\n')));
    Label1->setText(QString::fromStdString(report.rating));
    update();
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
