/*
 * Places a "; " or caller-given comment after a line's text at a 1-based column by padding with
 * blanks, in the old-style, new-style and plain variants, and trims blanks and control characters
 * from both ends.
 */
#include "commentcolumn.h"

namespace {

constexpr int OldStyleFill = 29;
constexpr int NewStyleFill = 104;

} // namespace

QString oldStyleCommentedLine(const QString &text, int column, const QString &desc)
{
    // With text of 10 characters and column 20, 10 < 19, so the padded text is cut to 20
    // characters and "; " starts at position 21; text of 25 characters gets " ; " right after it.
    if (text.size() < column - 1)
        return (text + QString(OldStyleFill, QLatin1Char(' '))).left(column) +
               QStringLiteral("; ") + desc;
    return text + QStringLiteral(" ; ") + desc;
}

QString newStyleLine(const QString &text, bool withComment, int column, const QString &desc)
{
    QString line = text + QString(NewStyleFill, QLatin1Char(' '));
    if (withComment) {
        // 1-based position of the semicolon; an insert beyond the end appends.
        const qsizetype position = text.size() < column - 1 ? column : text.size() + 2;
        line.insert(qMin(position - 1, line.size()), QStringLiteral("; ") + desc);
    }
    return QStringLiteral("  ") + trimControl(line);
}

QString commentAtColumn(const QString &text, int column, const QString &comment)
{
    // This is the same position rule as the new style; leftJustified pads only, so text already at
    // position - 1 or longer is left uncut.
    const qsizetype position = text.size() < column - 1 ? column : text.size() + 2;
    return (text.leftJustified(position - 1, QLatin1Char(' ')) + comment).trimmed();
}

QString trimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Everything at or below U+0020, control characters and the space alike, is trimmed.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
