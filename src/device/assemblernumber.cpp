/*
 * Reads assembler numeric literals into 32-bit values and maps radix directive names to numbers.
 * Quoted forms pick a radix from their letter, A'c' yields one character code, and the remaining
 * forms are told apart by a leading dot, a leading 0x, or a trailing radix letter. Every numeric
 * form ends in digitsIn, which rejects empty digit runs, digits outside the radix and values past
 * 32 bits.
 */
#include "assemblernumber.h"

#include <QString>

namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    // 99 is above every radix, so any character that is not a letter or digit rejects the number.
    return 99;
}

std::optional<quint32> digitsIn(QStringView digits, int radix)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const int d = digitValue(c);
        if (d >= radix)
            return std::nullopt;
        // Accumulating in 64 bits and checking each step catches overflow before it can wrap: hex
        // "100000000" reaches 0x100000000 and gives nullopt.
        value = value * static_cast<quint64>(radix) + static_cast<quint64>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<quint32>(value);
}

int quotedRadix(QChar prefix)
{
    switch (prefix.toLower().unicode()) {
    case u'h':
        return 16;
    case u'd':
        return 10;
    case u'b':
        return 2;
    case u'o':
    case u'q':
        return 8;
    default:
        return 0;
    }
}

} // namespace

std::optional<quint32> parseAssemblerNumber(QStringView text, int defaultRadix)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();

    // L'digits' and A'c'
    if (text.size() >= 3 && text[1] == u'\'' && text.back() == u'\'') {
        // For "H'3F'" the inner view is "3F", the characters between the two quotes.
        const QStringView inner = text.sliced(2, text.size() - 3);
        if (first == u'A' || first == u'a') {
            // A character literal needs exactly one character that is neither a quote nor a
            // backslash and whose code is below 0x100.
            if (inner.size() != 1 || inner.front() == u'\'' || inner.front() == u'\\')
                return std::nullopt;
            return inner.front().unicode() < 0x100 ? std::optional<quint32>(inner.front().unicode())
                                                   : std::nullopt;
        }
        const int radix = quotedRadix(first);
        return radix ? digitsIn(inner, radix) : std::nullopt;
    }
    if (first == u'.')
        return digitsIn(text.sliced(1), 10);
    // Unquoted numbers must begin with a decimal digit, so "F3h" is rejected while "0F3h" gives
    // 0xF3.
    if (!first.isDigit())
        return std::nullopt;
    if (text.size() > 1 && first == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return digitsIn(text.sliced(2), 16);

    const QStringView body = text.chopped(1);
    switch (text.back().toLower().unicode()) {
    case u'h':
        return digitsIn(body, 16);
    case u'o':
    case u'q':
        return digitsIn(body, 8);
    case u'b':
        // Under a hex default these cases break out and the whole text is read in hex: "101b"
        // gives 0x101B.
        if (defaultRadix != 16)
            return digitsIn(body, 2);
        break;
    case u'd':
        if (defaultRadix != 16)
            return digitsIn(body, 10);
        break;
    default:
        break;
    }
    // "0b101" ends in a digit, so it reaches here and, in hex, gives 0xB101.
    return digitsIn(text, defaultRadix);
}

int assemblerRadix(QStringView name)
{
    const QString lower = name.trimmed().toString().toLower();
    if (lower == u"dec" || lower == u"decimal")
        return 10;
    if (lower == u"oct" || lower == u"octal")
        return 8;
    return 16;
}
