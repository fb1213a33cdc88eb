#pragma once

// What a screen reader finds in the program's windows beyond what Qt offers
// for plain widgets. Each window is a frame with its caption as name; its
// accessible description holds what a screen reader speaks when the window
// becomes active (about: the heading and credit lines; cj: the latest report
// and the rating). A window may also offer texts that are not widgets of
// their own: the lines cj draws itself, readable line by line where they are
// drawn, and the practice window's announcement, an object with the
// notification role that is shown, and so spoken at once, when a verdict or a
// problem would otherwise go unheard because the focus does not move.
//
// The texts spoken are those on the screen, as windows/rules gives them
// (rules::Spoken, rules::SpokenReport).

#include <QList>
#include <QRect>
#include <QString>

class QAccessibleEvent;
class QWidget;

namespace jiajian {

// A text a window offers to screen readers beside its widgets.
struct SpokenPiece {
    QString text;
    QRect rect;  // in the window's coordinates
    bool announcement = false;
    bool showing = true;
};

// A window that offers such texts, in a fixed order that only grows.
class SpeakingWindow {
public:
    virtual ~SpeakingWindow();
    virtual QList<SpokenPiece> spokenPieces() const = 0;
};

// Gives the program's windows and their pieces the accessible interfaces of
// this file. Safe to call more than once; every window calls it.
void InstallAccessibility();

// Where the events about pieces go besides Qt's bridge to screen readers,
// which takes them only while a screen reader listens: a test watches them
// here. Null for none.
using PieceEventWatcher = void (*)(QAccessibleEvent* event);
void WatchPieceEvents(PieceEventWatcher watcher);

// Tells screen readers that the window's pieces from index `first` on are new.
void PiecesAdded(QWidget* window, int first);

// Tells screen readers that the window's piece at `index` has been shown
// (shown is true) or hidden.
void PieceShown(QWidget* window, int index, bool shown);

}  // namespace jiajian
