#pragma once

#include "accessibility.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace jiajian {

struct PracticeState;

// The results window, cj: each time it becomes the active window it writes
// the report of the run below what it wrote before and shows the rating.
// It reads the practice window's counters afresh at every activation and
// changes nothing of them. A screen reader speaks the latest report and the
// rating when the window becomes active, and finds each line written where
// it is drawn.
class cj final : public QWidget, public SpeakingWindow {
    Q_OBJECT

public:
    // counters: the practice state whose cz and c1 are reported, kept as long
    // as cj is open. beneath: the window that becomes active again when cj
    // closes, while it is open.
    explicit cj(std::shared_ptr<const PracticeState> counters, QWidget* beneath = nullptr);
    // The same over counters that outlive the window.
    explicit cj(const PracticeState& counters, QWidget* beneath = nullptr);

    // Every line written so far, in order.
    const QStringList& writtenLines() const { return m_lines; }

    // Each line written that is not empty, where it is drawn.
    QList<SpokenPiece> spokenPieces() const override;

    QPushButton* Command1 = nullptr;  // 继续做题
    QPushButton* Command2 = nullptr;  // 退出
    QLabel* Label1 = nullptr;         // rating

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Activate();
    void Command1Click();

    std::shared_ptr<const PracticeState> m_counters;
    QPointer<QWidget> m_beneath;
    QPixmap m_sky;
    QStringList m_lines;
};

}  // namespace jiajian
