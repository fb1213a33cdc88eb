#pragma once

#include "accessibility.h"
#include "practice.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace jiajian {

class RandomSource;
class cj;

// The practice window, SF. It owns the practice state of the run and shows
// the drill's texts: the logic writes them through the PracticeView that SF
// implements over its own controls. 出题, 确定 and 退出 are its only handlers.
//
// A screen reader hears the problem and the verdict where the focus lands:
// the answer box describes itself with the feedback and the problem as the
// window shows them. When a handler leaves the focus where it was (a right
// answer), the window's announcement speaks what changed instead.
class SF final : public QWidget, public PracticeView, public SpeakingWindow {
    Q_OBJECT

public:
    // Draws problems from the program's own clock-seeded source.
    SF();
    // Draws problems from the given sequence.
    explicit SF(std::unique_ptr<RandomSource> random);
    ~SF() override;

private:
    // The state of the run, shared with the results window, which reports
    // from it even after SF has been closed.
    std::shared_ptr<PracticeState> m_state = std::make_shared<PracticeState>();

public:
    // The state of the run; the results window reads cz and c1.
    PracticeState& state = *m_state;

    // The results window while it is open over SF.
    cj* results() const;

    std::string Text(ViewText which) const override;
    void SetText(ViewText which, std::string_view text) override;
    void FocusAnswer() override;

    // The announcement: the last text spoken without a move of the focus.
    QList<SpokenPiece> spokenPieces() const override;

    QLineEdit* Text1 = nullptr;       // first number
    QPushButton* Command1 = nullptr;  // 出题
    QLineEdit* Text2 = nullptr;       // second number
    QLineEdit* Text3 = nullptr;       // answer
    QLabel* Label1 = nullptr;         // sign
    QLabel* Label2 = nullptr;         // "="
    QPushButton* Command2 = nullptr;  // 确定
    QPushButton* Command3 = nullptr;  // 退出
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;  // heading
    QLabel* Label7 = nullptr;  // feedback
    QLabel* Label8 = nullptr;  // problem number

private:
    // The control that shows the text (rules::ControlOf).
    QWidget* Shows(ViewText which) const;

    void Command1Click();
    void Command2Click();
    void Command3Click();

    // The answer box's description: the feedback and the problem, as shown.
    void DescribeAnswerBox();
    // Speaks text through the announcement.
    void Announce(const QString& text);
    // Empties the answer box, should that wait for the focus.
    void EmptyAnswerNow();

    std::unique_ptr<RandomSource> m_random;
    QPointer<cj> m_results;
    QString m_announcement;
    bool m_focusMovedToAnswer = false;
    bool m_emptyAnswerOnFocus = false;
};

}  // namespace jiajian
