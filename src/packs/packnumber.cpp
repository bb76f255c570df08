/*
 * Parses the numbers and mask conditions found in pack files. parse accepts an optional '-' and
 * "0x" prefix followed by decimal or hex digits, and refuses anything beyond the qint64 range.
 * parseCondition walks a "(subject & mask) == value" text with Cursor, which skips whitespace
 * before each token and hands each run of number characters to parse.
 */
#include "packnumber.h"

#include <limits>

namespace {

// Reads a condition's tokens left to right, skipping blanks between them.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool take(QStringView token)
    {
        skipBlanks();
        // A failed take still leaves the position past any blanks it skipped, which later takes
        // would skip anyway.
        if (!m_text.sliced(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }

    std::optional<qint64> number()
    {
        skipBlanks();
        qsizetype end = m_pos;
        // Letters are included so "0x1F" is one token and '-' so signed numbers are; parse then
        // rejects characters it cannot use.
        while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == u'-'))
            ++end;
        const auto value = PackNumber::parse(m_text.sliced(m_pos, end - m_pos));
        m_pos = end;
        return value;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

namespace PackNumber {

std::optional<qint64> parse(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.sliced(1);
    int base = 10;
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    qulonglong value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // The check runs before multiplying, so value * base + digit never passes the qint64
        // maximum; in hex, 0x7FFFFFFFFFFFFFFF is the largest value accepted.
        if (value > (qulonglong(std::numeric_limits<qint64>::max()) - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    // The sign comes before any prefix: "-0x3" gives -3.
    return negative ? -qint64(value) : qint64(value);
}

std::optional<std::pair<quint32, quint32>> parseCondition(QStringView text, QStringView subject)
{
    Cursor c(text);
    if (!c.take(u"(") || !c.take(subject) || !c.take(u"&"))
        return std::nullopt;
    const auto mask = c.number();
    if (!mask || !c.take(u")") || !c.take(u"=="))
        return std::nullopt;
    const auto value = c.number();
    // Negative values, values above 32 bits, and any text after the value are all refused.
    if (!value || !c.atEnd() || *mask < 0 || *value < 0 || *mask > 0xFFFFFFFF ||
        *value > 0xFFFFFFFF)
        return std::nullopt;
    return std::pair{quint32(*mask), quint32(*value)};
}

} // namespace PackNumber
