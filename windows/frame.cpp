/*
 * Turns a table of control rows into Qt widgets and gives a window its fixed frame and look.
 * BuildControls walks the rows once: MakeControl picks the widget class by kind, then geometry,
 * font, pointer and tab order are set on the result, with ToPixels and MakeFont converting the
 * table's units. ApplyFrame sets the window's default font, which rows that name no face inherit.
 * FitLabel serves the builder and also callers that change a caption later; a property on the
 * label tells it whether it may resize.
 */
#include "frame.h"

#include "pointers.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <cmath>
#include <limits>

namespace jiajian {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr FontSpec kWindowDefaultFont{Face::Song, 9.0};

const char* FamilyOf(Face face) {
    switch (face) {
    case Face::Li: return kLi;
    case Face::Song:
    case Face::WindowDefault: return kSong;
    case Face::Hei: return kHei;
    }
    return kSong;
}

// A focused button is pressed by Space (Qt's own handling) and by Enter or
// Return, which Qt gives only to default buttons; no window has a default
// button, so Enter elsewhere presses nothing.
class EnterPressesFocusedButton final : public QObject {
public:
    using QObject::QObject;

protected:
    // The cast to QPushButton holds because MakeControl installs the filter on buttons only.
    // Returning true ends the key press here after the click. Auto-repeated presses are passed on,
    // so holding Enter down clicks once.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                static_cast<QPushButton*>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Sets the active and inactive groups only, so a disabled control keeps its usual disabled colour.
void SetTextColour(QWidget* w, QPalette::ColorRole role, const std::optional<QColor>& colour) {
    if (!colour) return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Active, role, *colour);
    palette.setColor(QPalette::Inactive, role, *colour);
    w->setPalette(palette);
}

QWidget* MakeControl(QWidget* window, const ControlSpec& row) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Label: {
        auto* label = new QLabel(text, window);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(false);  // the window shows through
        label->setFocusPolicy(Qt::NoFocus);
        SetTextColour(label, QPalette::WindowText, row.colour);
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(text, window);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        box->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        SetTextColour(box, QPalette::Text, row.colour);
        return box;
    }
    case Kind::Button: {
        auto* button = new QPushButton(text, window);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        // The button is the filter's parent, so the filter is destroyed with it.
        button->installEventFilter(new EnterPressesFocusedButton(button));
        SetTextColour(button, QPalette::ButtonText, row.colour);
        return button;
    }
    }
    // Reached only by a kind without a case above. BuildControls uses the pointer at once, so a
    // new kind needs its own case.
    return nullptr;
}

}  // namespace

// Integer division drops the remainder. The rectangle {360, 1560, 735, 615} becomes 24, 104 with a
// size of 49 x 41 pixels.
QRect ToPixels(TwipRect r) {
    return {r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
            r.height / kTwipsPerPixel};
}

void InstallFontSubstitutions() {
    QFont::insertSubstitutions(kLi, {"LXGW WenKai", "AR PL UKai CN"});
    QFont::insertSubstitutions(kSong, {"AR PL UMing CN", "Noto Serif CJK SC"});
    QFont::insertSubstitutions(kHei, {"WenQuanYi Zen Hei", "Noto Sans CJK SC"});
}

QFont MakeFont(FontSpec wanted) {
    // The whole spec is replaced, so points and underline given with WindowDefault have no effect.
    if (wanted.face == Face::WindowDefault) wanted = kWindowDefaultFont;
    QFont font(FamilyOf(wanted.face));
    // Rounded to the nearest whole pixel: 9 points give 12, 15.75 give 21 and 26.25 give 35.
    font.setPixelSize(static_cast<int>(std::lround(wanted.points * 4.0 / 3.0)));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(wanted.underline);
    return font;
}

void ApplyFrame(QWidget* window, const QString& caption, const QColor& background) {
    // CustomizeWindowHint turns off the default title-bar hints, so only those listed apply and
    // there is no minimize or maximize button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    // setGeometry places the client area itself, with or without a window
    // manager; move() would place the frame.
    window->setGeometry(kClientArea);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(MakeFont({}));
}

std::vector<QWidget*> BuildControls(QWidget* window, std::span<const ControlSpec> table) {
    std::vector<QWidget*> controls;
    controls.reserve(table.size());
    QWidget* previousFocusable = nullptr;
    for (const ControlSpec& row : table) {
        QWidget* control = MakeControl(window, row);
        control->setObjectName(QString::fromUtf8(row.name));
        control->setGeometry(ToPixels(row.rect));
        if (row.font.face != Face::WindowDefault) control->setFont(MakeFont(row.font));
        if (row.tip) control->setToolTip(QString::fromUtf8(row.tip));
        if (row.pointer) {
            control->setCursor(QCursor(QPixmap(QString::fromUtf8(row.pointer->resource)),
                                       row.pointer->hotX, row.pointer->hotY));
        }
        if (row.accessibleName) control->setAccessibleName(QString::fromUtf8(row.accessibleName));
        if (row.autoSize) {
            control->setProperty("autoSize", true);
            // Needs the property, font and text in place first: FitLabel tests the property, and
            // the size hint depends on the other two.
            FitLabel(control);
        }
        if (control->focusPolicy() != Qt::NoFocus) {
            if (previousFocusable) {
                // Links each focusable control to the one before it, so the table's order becomes
                // the tab order; labels are left out.
                QWidget::setTabOrder(previousFocusable, control);
            } else {
                control->setFocus();  // where the focus goes when the window opens
            }
            previousFocusable = control;
        }
        controls.push_back(control);
    }
    return controls;
}

void FitLabel(QWidget* label) {
    auto* l = qobject_cast<QLabel*>(label);
    // A null pointer, another widget class or an unmarked label is left alone, and an empty
    // caption leaves the size as it is.
    if (!l || !l->property("autoSize").toBool() || l->text().isEmpty()) return;
    l->resize(l->sizeHint());
}

void EndProgram() {
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace jiajian
