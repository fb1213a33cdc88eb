#include "frame.h"

#include "pointers.h"
#include "window_manager_hints.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>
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
#include <algorithm>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Pastes longer than this go in without an undo step: the line edit would
// otherwise keep one undo record per character, tens of megabytes for a
// pasted megabyte, long after the text itself is gone.
constexpr qsizetype kUndoablePaste = 4096;

// A line edit that takes at most forms::kTextBoxCharacters and cuts a longer
// paste there without a word. A plain QLineEdit with a maximum length
// truncates an oversized paste so slowly that the program seems to hang
// (a minute for two million characters); here the text is cut before it
// goes in, whichever way it comes: the paste keys, the context menu, the
// middle button's selection or a drop.
class TextBox final : public QLineEdit {
public:
    TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
        setMaxLength(forms::kTextBoxCharacters);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event == QKeySequence::Paste) {
            event->accept();
            Insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
            deselect();
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            Insert(clipboard->text(QClipboard::Selection));
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste is known by its text, "&Paste" as the line edit
        // itself translates it, followed by its shortcut.
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction* action : menu->actions()) {
            if (!action->text().startsWith(pasteText + QLatin1Char('\t')) && action->text() != pasteText) continue;
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { Insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
        }
        menu->popup(event->globalPos());
    }

    void dropEvent(QDropEvent* event) override {
        const QString text = event->mimeData() ? event->mimeData()->text() : QString();
        if (text.size() <= kUndoablePaste || isReadOnly()) {
            QLineEdit::dropEvent(event);
            return;
        }
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        Insert(text);
        event->acceptProposedAction();
    }

private:
    // Puts text in place of the selection (or at the cursor), cut to the room
    // the box has left.
    void Insert(const QString& text) {
        if (isReadOnly() || (text.isEmpty() && !hasSelectedText())) return;
        if (text.size() <= kUndoablePaste) {
            insert(text);
            return;
        }
        const QString before = this->text();
        const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qsizetype removed = hasSelectedText() ? selectedText().size() : 0;
        const qsizetype room = std::max<qsizetype>(0, maxLength() - (before.size() - removed));
        const QString piece = text.left(room);
        setText(before.left(start) + piece + before.mid(start + removed));
        setCursorPosition(static_cast<int>(start + piece.size()));
    }
};

// The rules every window keeps as it appears. It opens in its frame
// position when the frame fits the screen, and is moved just enough to fit
// otherwise, so that no control lies off a small screen. And for the
// double-click interval after it appeared or became active its controls take
// no mouse press and the window takes no close request from the window
// system: the windows open at the same place, so the second click of a
// double click on one window's button would land on the button of the next
// (继续 on about lies over 退出 on SF), and the second click on 成绩's close
// box on the close box of SF beneath. A press that itself makes the window
// active is taken. Keys and a screen reader's press act at once. A window
// without a taskbar button does not stay minimised: nothing would bring it
// back.
class FrameRules final : public QObject {
public:
    FrameRules(QWidget* window, bool taskbarButton)
        : QObject(window), m_window(window), m_taskbarButton(taskbarButton) {
        window->installEventFilter(this);
    }

    void Guard(QWidget* control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_window) {
                FitToScreen(m_window);
                m_appeared.start();
            }
            break;
        case QEvent::WindowActivate:
            // The window system activates a window on the press that is
            // then handed to it: with the button still held over the
            // window, this activation is the pupil's own click, which acts.
            // Every other activation starts the guard again.
            if (watched == m_window && !MouseButtonHeldOver(m_window)) m_appeared.start();
            break;
        case QEvent::Close:
            // The close box and Alt+F4 arrive alike, as the window system's
            // request; the program's own closing is not held up.
            if (watched == m_window && event->spontaneous() && JustAppeared()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::WindowStateChange:
            if (watched == m_window && !m_taskbarButton && m_window->isMinimized()) {
                // After the change is done, not inside it.
                QMetaObject::invokeMethod(
                    m_window,
                    [w = m_window] {
                        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                        w->show();
                        w->activateWindow();
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched == m_window) break;
            m_swallowRelease = JustAppeared();
            if (m_swallowRelease) return true;
            break;
        case QEvent::MouseButtonRelease:
            if (watched != m_window && m_swallowRelease) {
                m_swallowRelease = false;
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The double-click interval counts between the two presses; the window
    // appears a little after the first, and a busy desktop may hand over the
    // second a little late, so the guard lasts a quarter longer.
    bool JustAppeared() const {
        const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        return m_appeared.isValid() && m_appeared.elapsed() < interval + interval / 4;
    }

    QWidget* m_window;
    bool m_taskbarButton;
    QElapsedTimer m_appeared;
    bool m_swallowRelease = false;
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
        auto* box = new TextBox(text, window);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
    new FrameRules(window, form.taskbarButton);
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
            control->setProperty("formSize", control->size());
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
        if (auto* rules = window->findChild<FrameRules*>(QString(), Qt::FindDirectChildrenOnly)) {
            rules->Guard(control);
        }
        controls.push_back(control);
    }
    return controls;
}

void FitToScreen(QWidget* window) {
    const QRect wanted = ClientArea();
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QRect frame = wanted.marginsAdded(margins);
    // Off the right or bottom edge: move back; then never off the left or top
    // edge, where the caption and the first controls are.
    int dx = std::min(0, available.right() - frame.right());
    int dy = std::min(0, available.bottom() - frame.bottom());
    dx = std::max(dx, available.left() - frame.left());
    dy = std::max(dy, available.top() - frame.top());
    window->setGeometry(wanted.translated(dx, dy));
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
    if (!l || !l->property("autoSize").toBool()) return;
    // Grows to the caption and shrinks back with it; an empty caption gives
    // the label its size from the form again.
    l->resize(l->text().isEmpty() ? l->property("formSize").toSize() : l->sizeHint());
}

void SetBoxText(QLineEdit* box, const QString& text) {
    const bool wasLong = box->text().size() > kUndoablePaste;
    box->setText(text);
#if defined(__GLIBC__)
    // A pasted megabyte leaves tens of megabytes of freed layout memory in
    // the heap; hand it back once the text has gone.
    if (wasLong && text.size() <= kUndoablePaste) malloc_trim(0);
#else
    Q_UNUSED(wasLong);
#endif
}

void EndProgram() {
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace jiajian
