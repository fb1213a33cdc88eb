#include "about_window.h"

#include "credits.h"
#include "frame.h"
#include "practice_window.h"
#include "window_manager_hints.h"

#include <QLabel>
#include <QPushButton>

namespace jiajian {
namespace {

const QColor kBackground{128, 255, 255};
const QColor kPurple{192, 0, 192};
constexpr FontSpec kCreditFont{Face::Hei, 15.75};

QString Joined(const char* label, const char* value) {
    return QString::fromUtf8(label) + QString::fromUtf8(value);
}

}  // namespace

Credits BuiltCredits() {
    return {QString::fromUtf8(credits::kAuthor), QString::fromUtf8(credits::kMaker),
            QString::fromUtf8(credits::kPhone), QString::fromUtf8(credits::kEmail)};
}

about::about(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("about"));
    ApplyFrame(this, QStringLiteral("关于"), kBackground);

    // The credit texts are build settings, so the table holds them as given
    // at build time.
    const QByteArray author = QByteArray(credits::kAuthor);
    const QByteArray maker = QByteArray(credits::kMaker);
    const QByteArray phone = Joined("电话：", credits::kPhone).toUtf8();
    const QByteArray email = Joined("E-mail:", credits::kEmail).toUtf8();
    const ControlSpec controls[] = {
        {Kind::Button, "Command1", "继续", {4080, 4080, 1095, 375}},
        {Kind::Label, "Label1", "作者：", {1800, 1320, 975, 375}, kCreditFont},
        {Kind::Label, "Label2", author.constData(), {3120, 1320, 975, 375}, kCreditFont},
        {Kind::Label, "Label3", maker.constData(), {1080, 1920, 4335, 495}, kCreditFont},
        {Kind::Label, "Label4", phone.constData(), {1320, 2520, 3375, 735}, kCreditFont},
        {Kind::Label, "Label5", email.constData(), {840, 3120, 4575, 495}, kCreditFont},
        {Kind::Label, "Label6", "二十以内加减法练习", {480, 240, 4860, 525}, {Face::Li, 26.25}, kPurple, nullptr,
         nullptr, true},
    };
    const auto c = BuildControls(this, controls);
    Command1 = static_cast<QPushButton*>(c[0]);
    Label1 = static_cast<QLabel*>(c[1]);
    Label2 = static_cast<QLabel*>(c[2]);
    Label3 = static_cast<QLabel*>(c[3]);
    Label4 = static_cast<QLabel*>(c[4]);
    Label5 = static_cast<QLabel*>(c[5]);
    Label6 = static_cast<QLabel*>(c[6]);

    connect(Command1, &QPushButton::clicked, this, &about::Command1Click);
    SkipTaskbar(this);
}

SF* about::practice() const { return m_practice; }

void about::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Qt writes the frame hints while it shows the window, so the one that
    // forbids moving goes on after that.
    if (visible) ForbidMoving(this);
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
