/*
 * Replaces the memo's text inside a single update scope and, unless a new text was announced,
 * restores the saved view place.
 */
#include "outputpane.h"

#include "syntaxmemo.h"

void OutputPane::show(const QStringList &lines, const QString &lexer)
{
    const SyntaxMemo::ViewPlace place = m_memo->viewPlace();
    {
        SyntaxMemo::UpdateScope update(m_memo);
        m_memo->setLines(lines);
        if (!lexer.isEmpty())
            m_memo->setLexerByName(lexer);
    }
    if (m_keepPlace)
        m_memo->setViewPlace(place);
    m_keepPlace = true;
}
