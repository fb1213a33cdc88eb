#include "frame.h"

#include "pointers.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <limits>
#include <optional>

namespace jiajian {
namespace {

const PointerImage* ImageOf(forms::Pointer pointer) {
    switch (pointer) {
    case forms::Pointer::None: return nullptr;
    case forms::Pointer::Brush: return &kBrush;
    case forms::Pointer::Pen: return &kPen;
    case forms::Pointer::Rulers: return &kRulers;
    case forms::Pointer::Exit: return &kExit;
    }
    return nullptr;
}

QString IconResource(forms::Icon icon) {
    switch (icon) {
    case forms::Icon::None: return {};
    case forms::Icon::Practice: return QStringLiteral(":/assets/icon.xpm");
    }
    return {};
}

// A focused button is pressed by Space (Qt's own handling) and by Enter or
// Return, which Qt gives only to default buttons; no window has a default
// button, so Enter elsewhere presses nothing.
class EnterPressesFocusedButton final : public QObject {
public:
    using QObject::QObject;

protected:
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

void SetTextColour(QWidget* w, QPalette::ColorRole role, const std::optional<forms::Rgb>& colour) {
    if (!colour) return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Active, role, ToQColor(*colour));
    palette.setColor(QPalette::Inactive, role, ToQColor(*colour));
    w->setPalette(palette);
}

QWidget* MakeControl(QWidget* window, const forms::Control& row) {
    const QString text = ToQString(row.text);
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
        button->installEventFilter(new EnterPressesFocusedButton(button));
        SetTextColour(button, QPalette::ButtonText, row.colour);
        return button;
    }
    }
    return nullptr;
}

}  // namespace

QString PictureResource(forms::Picture picture) {
    switch (picture) {
    case forms::Picture::None: return {};
    case forms::Picture::Sky: return QStringLiteral(":/assets/sky.png");
    }
    return {};
}

QRect ClientArea() { return ToQRect(forms::kFrame); }

QRect ToQRect(forms::TwipRect r) {
    const forms::PixelRect p = forms::ToPixels(r);
    return {p.x, p.y, p.width, p.height};
}

QColor ToQColor(forms::Rgb rgb) { return {rgb.red, rgb.green, rgb.blue}; }

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void InstallFontSubstitutions() {
    auto name = [](Face face) { return ToQString(forms::FaceName(face)); };
    QFont::insertSubstitutions(name(Face::Li), {"LXGW WenKai", "AR PL UKai CN"});
    QFont::insertSubstitutions(name(Face::Song), {"AR PL UMing CN", "Noto Serif CJK SC"});
    QFont::insertSubstitutions(name(Face::Hei), {"WenQuanYi Zen Hei", "Noto Sans CJK SC"});
}

QFont MakeFont(forms::Font wanted) {
    if (wanted.face == Face::WindowDefault) wanted = forms::kWindowDefaultFont;
    QFont font(ToQString(forms::FaceName(wanted.face)));
    font.setPixelSize(forms::PointsToPixels(wanted.points));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(wanted.underline == forms::Underline::Yes);
    return font;
}

void ApplyFrame(QWidget* window, const forms::Form& form) {
    window->setObjectName(ToQString(form.name));
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(ToQString(form.caption));
    // setGeometry places the client area itself, with or without a window
    // manager; move() would place the frame.
    window->setGeometry(ClientArea());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(form.background));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(MakeFont({}));
    if (form.icon != forms::Icon::None) window->setWindowIcon(QIcon(IconResource(form.icon)));
}

std::vector<QWidget*> BuildControls(QWidget* window, std::span<const forms::Control> table) {
    std::vector<QWidget*> controls;
    controls.reserve(table.size());
    QWidget* previousFocusable = nullptr;
    for (const forms::Control& row : table) {
        QWidget* control = MakeControl(window, row);
        control->setObjectName(ToQString(row.name));
        control->setGeometry(ToQRect(row.rect));
        if (row.font.face != Face::WindowDefault) control->setFont(MakeFont(row.font));
        if (!row.tip.empty()) control->setToolTip(ToQString(row.tip));
        if (const PointerImage* pointer = ImageOf(row.pointer)) {
            control->setCursor(QCursor(QPixmap(QString::fromUtf8(pointer->resource)), pointer->hotX,
                                       pointer->hotY));
        }
        if (!row.namedBy.empty()) control->setAccessibleName(ToQString(row.namedBy));
        if (row.autoSize) {
            control->setProperty("autoSize", true);
            FitLabel(control);
        }
        if (control->focusPolicy() != Qt::NoFocus) {
            if (previousFocusable) {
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

void BuildForm(QWidget* window, const forms::Form& form) {
    ApplyFrame(window, form);
    BuildControls(window, form.controls);
}

QWidget* FindControl(const QWidget* window, std::string_view name, const char* typeName,
                     bool (*isType)(const QWidget*)) {
    auto* control = window->findChild<QWidget*>(ToQString(name), Qt::FindDirectChildrenOnly);
    if (!control || !isType(control)) {
        const QByteArray n(name.data(), static_cast<qsizetype>(name.size()));
        qFatal("jiajian: window %s has no %s named %s", qPrintable(window->objectName()), typeName,
               n.constData());
    }
    return control;
}

void FitLabel(QWidget* label) {
    auto* l = qobject_cast<QLabel*>(label);
    if (!l || !l->property("autoSize").toBool() || l->text().isEmpty()) return;
    l->resize(l->sizeHint());
}

void EndProgram() {
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace jiajian
