#pragma once

// The program's text box: a line edit that takes at most
// forms::kTextBoxCharacters and cuts a longer paste there without a word,
// whichever way the text comes.

#include <QString>

class QLineEdit;
class QWidget;

namespace jiajian {

// A text box of the window with that text.
QLineEdit* MakeTextBox(const QString& text, QWidget* window);

// Sets a text box's text, giving the memory of a very long text back to the
// system once it has gone.
void SetBoxText(QLineEdit* box, const QString& text);

}  // namespace jiajian
