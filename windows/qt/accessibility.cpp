/*
 * Gives the program's windows accessible objects that also expose texts with no widget behind
 * them. Qt asks ProgramWindowFactory for an interface, and the resulting WindowAccessible lists
 * the window's widgets first and its spoken pieces after them. A PieceAccessible holds only its
 * window and an index and reads the text afresh on each query, so there is no copy to keep in
 * step. When pieces are added, shown or hidden, Notify finds the piece's interface and sends the
 * event to Qt and to the watcher, if one is set.
 */
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <vector>

namespace jiajian {

SpeakingWindow::~SpeakingWindow() = default;

namespace {

class WindowAccessible;

// One piece of a speaking window: read-only text at the place it is drawn,
// no widget of its own.
class PieceAccessible final : public QAccessibleInterface {
public:
    PieceAccessible(const WindowAccessible* window, int index) : m_window(window), m_index(index) {}

    bool isValid() const override;
    // A piece has no QObject, so Qt cannot find its interface through one; WindowAccessible
    // registers it by hand instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? piece().text : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override {
        return piece().announcement ? QAccessible::Notification : QAccessible::Paragraph;
    }
    QAccessible::State state() const override;

private:
    SpokenPiece piece() const;

    const WindowAccessible* m_window;
    int m_index;
};

// A window of the program: a frame (role Window) named by its caption, with the pieces it
// speaks after its widgets.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // Registered interfaces belong to Qt's cache, so they are removed through it by id and not
    // with a plain delete. Slots that were never asked for are null.
    ~WindowAccessible() override {
        for (PieceAccessible* piece : m_pieces) {
            if (piece) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(piece));
        }
    }

    QList<SpokenPiece> pieces() const {
        const auto* speaking = dynamic_cast<const SpeakingWindow*>(widget());
        return speaking ? speaking->spokenPieces() : QList<SpokenPiece>();
    }

    // Makes a piece's interface on first request and returns the same one afterwards. If index 2
    // is asked for first, the vector grows to three slots, and 0 and 1 stay null until wanted. An
    // index outside the current pieces gives null.
    QAccessibleInterface* piece(int index) const {
        if (index < 0 || index >= pieces().size()) return nullptr;
        if (static_cast<size_t>(index) >= m_pieces.size()) m_pieces.resize(static_cast<size_t>(index) + 1, nullptr);
        if (!m_pieces[static_cast<size_t>(index)]) {
            auto* made = new PieceAccessible(this, index);
            QAccessible::registerAccessibleInterface(made);
            m_pieces[static_cast<size_t>(index)] = made;
        }
        return m_pieces[static_cast<size_t>(index)];
    }

    const QWidget* windowWidget() const { return widget(); }

    int widgetChildCount() const { return QAccessibleWidget::childCount(); }

    int childCount() const override { return widgetChildCount() + static_cast<int>(pieces().size()); }

    // Widgets take the low indexes: with 14 of them, index 13 is the last widget and 15 is piece
    // 1. indexOfChild must use the same offset.
    QAccessibleInterface* child(int index) const override {
        const int widgets = widgetChildCount();
        return index < widgets ? QAccessibleWidget::child(index) : piece(index - widgets);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            if (m_pieces[i] == child) return widgetChildCount() + static_cast<int>(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // Indexed by piece number; mutable because the const queries fill it on demand.
    mutable std::vector<PieceAccessible*> m_pieces;
};

// The window is tested first, so a widget that is already gone is not asked for its pieces.
bool PieceAccessible::isValid() const { return m_window->isValid() && m_index < m_window->pieces().size(); }

QWindow* PieceAccessible::window() const { return m_window->window(); }

QAccessibleInterface* PieceAccessible::parent() const { return const_cast<WindowAccessible*>(m_window); }

SpokenPiece PieceAccessible::piece() const {
    const QList<SpokenPiece> all = m_window->pieces();
    if (m_index < all.size()) return all.at(m_index);
    // Answers an index past the end with an empty piece that is not showing, so state() reports it
    // invisible.
    return SpokenPiece{.text = {}, .rect = {}, .announcement = false, .showing = false};
}

QRect PieceAccessible::rect() const {
    const SpokenPiece p = piece();
    const QWidget* w = m_window->windowWidget();
    return QRect(w->mapToGlobal(p.rect.topLeft()), p.rect.size());
}

QAccessible::State PieceAccessible::state() const {
    QAccessible::State state;
    const SpokenPiece p = piece();
    const QWidget* w = m_window->windowWidget();
    state.readOnly = true;
    state.invisible = !p.showing || !w->isVisible();
    state.offscreen = state.invisible || !w->rect().intersects(p.rect);
    return state;
}

QAccessibleInterface* ProgramWindowFactory(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Only the program's own window classes; asked once, with the most
    // derived class name.
    if (!widget->isWindow() || !key.startsWith(QLatin1String("jiajian::")) ||
        key != QLatin1String(object->metaObject()->className())) {
        // Null lets Qt go on to other factories and class names, and in the end to its own
        // interface.
        return nullptr;
    }
    return new WindowAccessible(widget);
}

PieceEventWatcher g_watcher = nullptr;

void Notify(QWidget* window, int index, QAccessible::Event type) {
    // With neither a screen reader nor a watcher, returns before any interface is made.
    if (!QAccessible::isActive() && !g_watcher) return;
    auto* accessible = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(window));
    if (!accessible) return;
    if (QAccessibleInterface* piece = accessible->piece(index)) {
        // The event lives on the stack, so a watcher must not keep the pointer after it returns.
        QAccessibleEvent event(piece, type);
        QAccessible::updateAccessibility(&event);
        if (g_watcher) g_watcher(&event);
    }
}

}  // namespace

void InstallAccessibility() {
    // The initializer of a static runs once, on the first call, so the factory is installed once
    // however many windows call this.
    static const bool installed = [] {
        QAccessible::installFactory(ProgramWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void WatchPieceEvents(PieceEventWatcher watcher) { g_watcher = watcher; }

// Counts the pieces at the moment of the call, so the window must add them first. With first at 2
// and five pieces, events go out for 2, 3 and 4; with first at 5, none.
void PiecesAdded(QWidget* window, int first) {
    const auto* speaking = dynamic_cast<const SpeakingWindow*>(window);
    if (!speaking) return;
    const int count = static_cast<int>(speaking->spokenPieces().size());
    for (int index = first; index < count; ++index) Notify(window, index, QAccessible::ObjectCreated);
}

// Change the piece's showing flag before the call: a listener that looks up the state gets it from
// spokenPieces() at that moment.
void PieceShown(QWidget* window, int index, bool shown) {
    Notify(window, index, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
}

}  // namespace jiajian
