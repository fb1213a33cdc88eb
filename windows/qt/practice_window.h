#pragma once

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
class SF final : public QWidget, public PracticeView {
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
    void Command1Click();
    void Command2Click();
    void Command3Click();

    std::unique_ptr<RandomSource> m_random;
    QPointer<cj> m_results;
};

}  // namespace jiajian
