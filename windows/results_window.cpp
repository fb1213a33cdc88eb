#include "results_window.h"

#include "frame.h"
#include "pointers.h"
#include "practice.h"
#include "report.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace jiajian {
namespace {

const QColor kBackground{192, 192, 192};
const QColor kRed{255, 0, 0};
// The report is written in the window's default colour.
const QColor kTextColour{0, 0, 0};

const ControlSpec kControls[] = {
    {Kind::Button, "Command1", "继续做题", {720, 3840, 1095, 495}, {}, {}, nullptr, &kBrush},
    {Kind::Button, "Command2", "退出", {4080, 3840, 1020, 525}, {}, {}, nullptr, &kExit},
    {Kind::Label, "Label1", "", {720, 2040, 4695, 735}, {Face::Li, 26.25}, kRed},
};

}  // namespace

cj::cj(const PracticeState& counters, QWidget* beneath)
    : m_counters(counters), m_beneath(beneath), m_sky(QStringLiteral(":/assets/sky.png")) {
    setObjectName(QStringLiteral("cj"));
    ApplyFrame(this, QStringLiteral("成绩"), kBackground);
    const auto controls = BuildControls(this, kControls);
    Command1 = static_cast<QPushButton*>(controls[0]);
    Command2 = static_cast<QPushButton*>(controls[1]);
    Label1 = static_cast<QLabel*>(controls[2]);

    connect(Command1, &QPushButton::clicked, this, &cj::Command1Click);
    connect(Command2, &QPushButton::clicked, this, [] { EndProgram(); });
}

bool cj::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Activate();
    return QWidget::event(e);
}

void cj::Activate() {
    const ScoreReport report = BuildReport(m_counters.cz, m_counters.c1);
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
    painter.setPen(kTextColour);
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
