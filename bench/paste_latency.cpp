// How long a long paste into the practice window's answer box takes, from
// the paste key to the end of the repaint that shows it, and how long the
// next key press takes after it; and how much resident memory is left over
// once 出题 has emptied the box again.
//
//   paste_latency [--runs N]
//
// SF is shown on the display Qt is given (QT_QPA_PLATFORM=offscreen, or xcb
// with DISPLAY). Each run selects the whole box, pastes the clipboard with
// Ctrl+V delivered to the box as Qt delivers a key from the window system,
// and repaints the window; the box takes a megabyte, so longer pastes are
// cut there. Sizes: 40 thousand, one million, ten million and a hundred
// million characters. Prints the median, minimum and maximum of each.

#include "practice_window.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

struct Figures {
    std::vector<double> paste, nextKey;
    long leftKilobytes = 0;
};

void Print(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("  %-28s %9.1f ms  (%.1f - %.1f)\n", what, values[values.size() / 2], values.front(), values.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);
    jiajian::SF sf;
    sf.show();
    sf.activateWindow();
    QApplication::processEvents();
    sf.Command1->click();
    sf.repaint();

    std::printf("paste into 答案 to the painted box, %d runs each\n", runs);
    for (const qsizetype size : {qsizetype{40'000}, qsizetype{1'000'000}, qsizetype{10'000'000}, qsizetype{100'000'000}}) {
        Figures figures;
        const long before = ResidentKilobytes();
        for (int run = 0; run < runs; ++run) {
            QApplication::clipboard()->setText(QString(size, QLatin1Char('7')));
            sf.Text3->setFocus();
            sf.Text3->selectAll();
            QElapsedTimer timer;
            timer.start();
            Key(sf.Text3, Qt::Key_V, Qt::ControlModifier);
            sf.repaint();
            figures.paste.push_back(Milliseconds(timer));
            timer.restart();
            Key(sf.Text3, Qt::Key_Backspace);
            sf.repaint();
            figures.nextKey.push_back(Milliseconds(timer));
            QApplication::clipboard()->clear();
            sf.Command1->click();  // 出题 empties the box
            sf.repaint();
        }
        figures.leftKilobytes = ResidentKilobytes() - before;
        std::printf("%lld characters (the box keeps %lld):\n", static_cast<long long>(size),
                    static_cast<long long>(std::min<qsizetype>(size, sf.Text3->maxLength())));
        Print("paste to painted box", figures.paste);
        Print("next key to painted box", figures.nextKey);
        std::printf("  %-28s %9.1f MiB\n", "left over after 出题", figures.leftKilobytes / 1024.0);
    }
    return 0;
}
