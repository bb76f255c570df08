#pragma once

#include <QString>
#include <QStringList>

class SyntaxMemo;

// The generated text in the editor pane. Generating the same device's text again keeps the user's
// place in it (the lines in view, the horizontal scroll, the caret and selection), so that choosing
// options near the end of a long text does not throw the view back to the top; a new device's text
// starts at the top.
class OutputPane {
public:
    explicit OutputPane(SyntaxMemo *memo) : m_memo(memo) {}

    // The next text shown is a new one (another device, or after the pane was cleared).
    void startNewText() { m_keepPlace = false; }
    // Replaces the text and puts `lexer` in force (none: the lexer stays).
    void show(const QStringList &lines, const QString &lexer);

private:
    SyntaxMemo *m_memo;
    // The banner shown at start is no generated text.
    bool m_keepPlace = false;
};
