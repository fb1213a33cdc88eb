#include "text_box.h"

#include "forms.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace jiajian {
namespace {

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

}  // namespace

QLineEdit* MakeTextBox(const QString& text, QWidget* window) { return new TextBox(text, window); }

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

}  // namespace jiajian
