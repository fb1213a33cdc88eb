// How long the practice window takes from a key press on 出题 or 确定 to the
// end of the repaint that shows its result, measured inside the process.
//
//   interaction_latency [--presses N] [--warm-up N]
//
// SF is shown on the display Qt is given (QT_QPA_PLATFORM=xcb with DISPLAY, or
// offscreen). Each timed press is a Space key press and release delivered to
// the focused button with QApplication::sendEvent, as Qt delivers a key from
// the window system to the focus widget, followed by the delivery of the
// paint that the press asked for. Two ways of ending the measurement are reported:
//
//   natural   posted and pending events are run until every control whose
//             text the press changed has had its paint event (QWidget::update()
//             -> UpdateRequest -> paint of the dirty region -> backing store
//             flushed to the window system); the time is taken when the call
//             that painted them returns, so the paint has completed.
//   forced    sf.repaint() right after the release: the whole window is
//             painted and flushed at once.
//
// For every press the benchmark checks that the controls whose text changed
// got a paint event inside the timed span, so no time stops before the
// result is painted; a press that does not is flagged in the output.
// Between presses (untimed) it gives the focus back to the button, types the
// right answer for 确定 and lets all pending paints run.

#include "practice_window.h"

#include "frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Remembers which widgets received a paint event since the last Clear().
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        return false;
    }
    void Clear() { painted.clear(); }
    bool Saw(const QObject* o) const { return painted.contains(o); }

    QSet<const QObject*> painted;
};

void Settle() {
    // Let every posted event, paint included, run; twice so that paints
    // posted while painting also go.
    for (int n = 0; n < 2; ++n) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void PressSpace(QWidget* button) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button, &release);
}

enum class Ending { Natural, Forced };

struct Stats {
    std::vector<double> us;
    int unpainted = 0;  // presses whose result was not painted in the span
};

QString TextOf(const QWidget* w) {
    if (const auto* box = qobject_cast<const QLineEdit*>(w)) return box->text();
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    return {};
}

// Times one press. `shows` are the widgets that can show its result; those
// whose text the press changed must have been painted before the time is
// taken. (The button paints its pressed look synchronously inside the key
// press, so a paint of the window alone proves nothing.)
double TimedPress(jiajian::SF& sf, QWidget* button, Ending ending, PaintWatch& watch,
                  const std::vector<const QWidget*>& shows, bool& allPainted) {
    std::vector<QString> before;
    before.reserve(shows.size());
    for (const QWidget* w : shows) before.push_back(TextOf(w));
    std::vector<const QWidget*> changed;
    changed.reserve(shows.size());
    const auto painted = [&] {
        return std::all_of(changed.begin(), changed.end(), [&](const QWidget* w) { return watch.Saw(w); });
    };

    watch.Clear();
    QElapsedTimer timer;
    timer.start();
    PressSpace(button);
    for (std::size_t n = 0; n < shows.size(); ++n)
        if (TextOf(shows[n]) != before[n]) changed.push_back(shows[n]);
    if (ending == Ending::Forced) {
        sf.repaint();
    } else {
        // The paint is posted; run posted and pending events until every
        // changed widget has been painted, or give up after a second.
        while (!painted() && timer.nsecsElapsed() < 1'000'000'000) {
            QCoreApplication::sendPostedEvents();
            if (!painted()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    const double us = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
    allPainted = !changed.empty() && painted();
    return us;
}

QString RightAnswer(const jiajian::SF& sf) {
    const int a = sf.Text1->text().toInt();
    const int b = sf.Text2->text().toInt();
    return QString::number(sf.Label1->text() == QStringLiteral("+") ? a + b : a - b);
}

void Print(const char* what, Stats s) {
    std::sort(s.us.begin(), s.us.end());
    const auto at = [&](double q) {
        return s.us[std::min(s.us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.us.size())))];
    };
    const double median = s.us.size() % 2 ? s.us[s.us.size() / 2]
                                           : (s.us[s.us.size() / 2 - 1] + s.us[s.us.size() / 2]) / 2.0;
    std::printf("%-28s n=%zu  median %8.1f us  min %8.1f us  p90 %8.1f us  p99 %8.1f us  max %8.1f us%s\n", what,
                s.us.size(), median, s.us.front(), at(0.90), at(0.99), s.us.back(),
                s.unpainted ? "  (SOME RESULTS NOT PAINTED)" : "");
    if (s.unpainted) std::printf("  %d presses ended without a paint of every changed label\n", s.unpainted);
}

}  // namespace

int main(int argc, char* argv[]) {
    int presses = 1000;
    int warmUp = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--presses") == 0 && i + 1 < argc) {
            presses = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--warm-up") == 0 && i + 1 < argc) {
            warmUp = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: interaction_latency [--presses N] [--warm-up N]\n");
            return 1;
        }
    }

    QApplication app(argc, argv);
    jiajian::InstallFontSubstitutions();

    jiajian::SF sf;
    sf.show();
    sf.activateWindow();
    QElapsedTimer wait;
    wait.start();
    while ((!sf.windowHandle() || !sf.windowHandle()->isExposed()) && wait.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!sf.windowHandle() || !sf.windowHandle()->isExposed()) {
        std::fprintf(stderr, "interaction_latency: the practice window was never exposed\n");
        return 1;
    }
    Settle();

    PaintWatch watch;
    app.installEventFilter(&watch);

    std::printf("platform %s, %d presses after %d untimed, times from the key press to the end of the paint\n",
                QGuiApplication::platformName().toUtf8().constData(), presses, warmUp);

    for (Ending ending : {Ending::Natural, Ending::Forced}) {
        const char* how = ending == Ending::Natural ? "natural" : "forced";
        Stats newProblem, check;
        for (int n = 0; n < warmUp + presses; ++n) {
            const bool timed = n >= warmUp;
            bool painted = false;

            // 出题: the numbers, the sign and the problem number change.
            sf.Command1->setFocus(Qt::TabFocusReason);
            Settle();
            const double t1 = TimedPress(sf, sf.Command1, ending, watch,
                                         {sf.Text1, sf.Text2, sf.Text3, sf.Label1, sf.Label7, sf.Label8}, painted);
            if (timed) {
                newProblem.us.push_back(t1);
                if (!painted) ++newProblem.unpainted;
            }
            Settle();

            // 确定 with the right answer typed: the praise appears.
            sf.Text3->setText(RightAnswer(sf));
            sf.Command2->setFocus(Qt::TabFocusReason);
            Settle();
            const double t2 = TimedPress(sf, sf.Command2, ending, watch, {sf.Label7}, painted);
            if (timed) {
                check.us.push_back(t2);
                if (!painted) ++check.unpainted;
            }
            Settle();
        }
        if (sf.state.c1 != static_cast<std::int64_t>(sf.state.cz.toDouble())) {
            std::fprintf(stderr, "interaction_latency: %s: not every typed answer was judged right\n", how);
            return 1;
        }
        Print((std::string("出题 (Command1), ") + how).c_str(), newProblem);
        Print((std::string("确定 (Command2), ") + how).c_str(), check);
    }
    return 0;
}
