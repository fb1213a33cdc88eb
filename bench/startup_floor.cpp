// The floor for the start-up benchmark: the least a Qt Widgets program has to
// do to show what the about window shows. One 428 x 315 window at (99, 90)
// with the same caption, background, labels, fonts (through the same font
// substitutions), colours and 继续 button, focused and activated the same
// way, and nothing else: no control tables, no window-manager hints, no
// images, no other windows.
//
// startup.py checks that its settled picture equals the program's pixel for
// pixel, so the two are timed showing the same thing.
//
//   startup_floor            shows the window until it is closed
//   startup_floor --fonts    prints the face each font resolves to and ends

#include "binding.h"
#include "floor_credits.h"
#include "forms.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

QFont Font(const char* family, int pixels) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QLabel* Label(QWidget* window, const QString& text, QRect rect, const QFont& font) {
    auto* label = new QLabel(text, window);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // as the program's labels
    label->setGeometry(rect);
    label->setFont(font);
    return label;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The program's font substitutes, from the same table.
    for (const jiajian::forms::Face face : {jiajian::forms::Face::Li, jiajian::forms::Face::Song,
                                            jiajian::forms::Face::Hei}) {
        QStringList substitutes;
        for (const std::string_view name : jiajian::rules::LinuxSubstitutes(face)) {
            substitutes.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        }
        const std::string_view named = jiajian::forms::FaceName(face);
        QFont::insertSubstitutions(QString::fromUtf8(named.data(), static_cast<qsizetype>(named.size())), substitutes);
    }

    const QFont song = Font("宋体", 12);
    const QFont hei = Font("黑体", 21);
    const QFont li = Font("隶书", 35);

    if (argc > 1 && std::strcmp(argv[1], "--fonts") == 0) {
        for (const QFont* f : {&li, &hei, &song}) {
            const QFontInfo info(*f);
            std::printf("%s %dpx -> %s (%s)\n", f->family().toUtf8().constData(), f->pixelSize(),
                        info.family().toUtf8().constData(), info.styleName().toUtf8().constData());
        }
        return 0;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("关于"));
    window.setGeometry(99, 90, 428, 315);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(128, 255, 255));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFont(song);

    auto* button = new QPushButton(QStringLiteral("继续"), &window);
    button->setGeometry(272, 272, 73, 25);
    button->setAutoDefault(false);
    button->setFocus();

    const QString author = QString::fromUtf8(floor_credits::kAuthor);
    const QString maker = QString::fromUtf8(floor_credits::kMaker);
    Label(&window, QStringLiteral("作者："), {120, 88, 65, 25}, hei);
    Label(&window, author, {208, 88, 65, 25}, hei);
    Label(&window, maker, {72, 128, 289, 33}, hei);
    Label(&window, QStringLiteral("电话：") + QString::fromUtf8(floor_credits::kPhone), {88, 168, 225, 49}, hei);
    Label(&window, QStringLiteral("E-mail:") + QString::fromUtf8(floor_credits::kEmail), {56, 208, 305, 33}, hei);
    QLabel* heading = Label(&window, QStringLiteral("二十以内加减法练习"), {32, 16, 324, 35}, li);
    QPalette purple = heading->palette();
    purple.setColor(QPalette::Active, QPalette::WindowText, QColor(192, 0, 192));
    purple.setColor(QPalette::Inactive, QPalette::WindowText, QColor(192, 0, 192));
    heading->setPalette(purple);
    heading->resize(heading->sizeHint());

    window.show();
    window.activateWindow();
    return app.exec();
}
