/*
 * Builds a window from a form description: BuildForm sets the frame with ApplyFrame, then makes
 * the form's controls, which FindControl later finds by name. The small conversion functions turn
 * the form's own values, such as twip rectangles, colours, pointers and UTF-8 text, into Qt types.
 * Two properties that BuildControls stores on auto-size labels tell FitLabel whether to resize
 * them and which size an empty caption gets. FitToScreen stands apart from building and moves a
 * window whose place would fall outside the screen.
 */
#include "frame.h"

#include "binding.h"
#include "pointers.h"
#include "text_box.h"
#include "window_guard.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace jiajian {
namespace {

// Null means the control keeps its normal cursor, since BuildControls sets one only for a non-null
// result.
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

void SetTextColour(QWidget* w, QPalette::ColorRole role, const std::optional<forms::Rgb>& colour) {
    if (!colour) return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Active, role, ToQColor(*colour));
    palette.setColor(QPalette::Inactive, role, ToQColor(*colour));
    w->setPalette(palette);
}

// The new widget is a child of the window, which deletes it. A kind with no case gives null, and
// BuildControls uses the result unchecked, so each new kind needs a case.
QWidget* MakeControl(QWidget* window, const forms::Control& row) {
    const QString text = ToQString(row.text);
    switch (row.kind) {
    case Kind::Label: {
        auto* label = new QLabel(text, window);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(false);  // the window shows through
        label->setFocusPolicy(Qt::NoFocus);
        // As a classic form's label draws it: from the top-left corner.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetTextColour(label, QPalette::WindowText, row.colour);
        return label;
    }
    case Kind::TextBox: {
        auto* box = MakeTextBox(text, window);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetTextColour(box, QPalette::Text, row.colour);
        return box;
    }
    case Kind::Button: {
        auto* button = new QPushButton(text, window);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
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
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void InstallFontSubstitutions() {
    // WindowDefault is left out because MakeFont swaps it for kWindowDefaultFont before it asks
    // for a family name.
    for (const Face face : {Face::Li, Face::Song, Face::Hei}) {
        QStringList substitutes;
        for (const std::string_view name : rules::LinuxSubstitutes(face)) substitutes.append(ToQString(name));
        QFont::insertSubstitutions(ToQString(forms::FaceName(face)), substitutes);
    }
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
    // MakeFont({}) is the window default; child controls inherit it unless their row names a face.
    window->setFont(MakeFont({}));
    if (form.icon != forms::Icon::None) window->setWindowIcon(QIcon(IconResource(form.icon)));
    KeepWindowRules(window, form.taskbarButton);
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
            // Must be stored before FitLabel runs: this is the size from the form, which FitLabel
            // goes back to when the caption is empty. Stored later, it would hold the fitted size.
            control->setProperty("formSize", control->size());
            FitLabel(control);
        }
        if (control->focusPolicy() != Qt::NoFocus) {
            // Chains the focusable controls in table order, and the first one takes the focus.
            // Labels have NoFocus and are skipped, so they may stand anywhere in the table.
            if (previousFocusable) {
                QWidget::setTabOrder(previousFocusable, control);
            } else {
                control->setFocus();  // where the focus goes when the window opens
            }
            previousFocusable = control;
        }
        GuardControl(window, control);
        controls.push_back(control);
    }
    return controls;
}

// Works on the frame, which is the client area plus the window manager's borders, and moves it
// without resizing. With available pixels 0 to 399 across and a frame from 90 to 520, dx is first
// 399 - 520 = -121, then raised to 0 - 90 = -90: the left edge lands on 0 and the right side still
// sticks out.
void FitToScreen(QWidget* window) {
    const QRect wanted = ClientArea();
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    // screenAt gives null when the centre of the client area lies on no screen.
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Before the native window exists there is no handle and the borders count as zero, so only
    // the client area is fitted.
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QRect frame = wanted.marginsAdded(margins);
    // Off the right or bottom edge: move back; then never off the left or top
    // edge, where the caption and the first controls are.
    int dx = std::min(0, available.right() - frame.right());
    int dy = std::min(0, available.bottom() - frame.bottom());
    dx = std::max(dx, available.left() - frame.left());
    dy = std::max(dy, available.top() - frame.top());
    // setGeometry takes the client area, so the shift is applied to that rectangle and not to the
    // frame.
    window->setGeometry(wanted.translated(dx, dy));
}

void BuildForm(QWidget* window, const forms::Form& form) {
    ApplyFrame(window, form);
    // The returned list is dropped, since the controls can be found by object name.
    BuildControls(window, form.controls);
}

// Looks only at direct children and ends the program with a message if the name is missing or
// isType rejects the widget, so a caller that gets a result has a non-null control of the type it
// asked for. typeName serves the message alone.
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
    if (!l || !l->property("autoSize").toBool()) return;
    // Grows to the caption and shrinks back with it; an empty caption gives
    // the label its size from the form again.
    l->resize(l->text().isEmpty() ? l->property("formSize").toSize() : l->sizeHint());
}

void EndProgram() {
    // Closing comes first; exit(0) then ends the event loop even if a window refuses to close.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace jiajian
