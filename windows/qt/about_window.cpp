#include "about_window.h"

#include "accessibility.h"
#include "binding.h"
#include "frame.h"
#include "practice_window.h"
#include "window_manager_hints.h"

#include <QLabel>
#include <QPushButton>
#include <string>
#include <string_view>
#include <vector>

namespace jiajian {

about::about(QWidget* parent) : QWidget(parent) {
    InstallAccessibility();
    BuildForm(this, forms::About());
    Command1 = Control<QPushButton>(this, "Command1");
    Label1 = Control<QLabel>(this, "Label1");
    Label2 = Control<QLabel>(this, "Label2");
    Label3 = Control<QLabel>(this, "Label3");
    Label4 = Control<QLabel>(this, "Label4");
    Label5 = Control<QLabel>(this, "Label5");
    Label6 = Control<QLabel>(this, "Label6");

    // The window's content, spoken as it opens: the heading, then the credit
    // lines from the top down.
    std::vector<std::string> lines;
    for (const QLabel* label : {Label6, Label1, Label2, Label3, Label4, Label5}) {
        lines.push_back(label->text().toStdString());
    }
    const std::vector<std::string_view> spoken(lines.begin(), lines.end());
    setAccessibleDescription(ToQString(rules::Spoken(spoken)));

    connect(Command1, &QPushButton::clicked, this, &about::Command1Click);
    if (!forms::About().taskbarButton) SkipTaskbar(this);
}

SF* about::practice() const { return m_practice; }

void about::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Qt writes the frame hints while it shows the window, so the one that
    // forbids moving goes on after that.
    if (visible && !forms::About().movable) ForbidMoving(this);
}

void about::Command1Click() {
    // The practice window is shown before this one closes, so the program
    // never has no window open in between.
    m_practice = new SF();
    m_practice->setAttribute(Qt::WA_DeleteOnClose);
    m_practice->show();
    m_practice->activateWindow();
    close();
}

}  // namespace jiajian
