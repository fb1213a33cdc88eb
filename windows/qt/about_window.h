#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace jiajian {

class SF;

// The about window, the program's first: the drill's heading and the credit
// lines. It has no taskbar button and cannot be moved. 继续 opens the practice
// window in its place.
class about final : public QWidget {
    Q_OBJECT

public:
    explicit about(QWidget* parent = nullptr);

    // The practice window 继续 opened, while it is open.
    SF* practice() const;

    QPushButton* Command1 = nullptr;  // 继续
    QLabel* Label1 = nullptr;         // "作者："
    QLabel* Label2 = nullptr;         // the author
    QLabel* Label3 = nullptr;         // the maker
    QLabel* Label4 = nullptr;         // telephone
    QLabel* Label5 = nullptr;         // e-mail
    QLabel* Label6 = nullptr;         // heading

    void setVisible(bool visible) override;

private:
    void Command1Click();

    QPointer<SF> m_practice;
};

}  // namespace jiajian
