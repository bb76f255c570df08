/*
 * Records where every line starts, so lineOf can binary-search those offsets.
 */
#include "lineindex.h"

LineIndex::LineIndex(const QString &text)
{
    m_starts.push_back(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR followed by LF waits, so the LF alone ends the line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            m_starts.push_back(int(i + 1));
    }
}
