/*
 * Converts between version text, the two packed 32-bit halves of FileVersion and the fixed version
 * a file's version information holds. Each of the four parts takes 16 bits of a half.
 */
#include "fileversion.h"

#include "filesystempath.h"
#include "versioninfo.h"

#include <QStringList>

namespace {

bool isDecimal(const QString &text, quint32 *value)
{
    if (text.isEmpty())
        return false;
    quint32 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        n = n * 10 + quint32(c.unicode() - '0');
    }
    *value = n;
    return true;
}

// A part's value up to its first character that is not a digit.
quint32 leadingDigits(const QString &text)
{
    quint32 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + quint32(c.unicode() - '0');
    }
    return n;
}

} // namespace

FileVersion ParseVersion(const QString &text)
{
    FileVersion v;
    // A comma anywhere in the text wins over a dot as the separator.
    QChar separator;
    if (text.contains(QLatin1Char(',')))
        separator = QLatin1Char(',');
    else if (text.contains(QLatin1Char('.')))
        separator = QLatin1Char('.');
    // A plain number n becomes n.0.0.0: "5" gives high 0x00050000 and low 0; text that is not all
    // digits leaves the version absent.
    if (separator.isNull()) {
        quint32 n = 0;
        if (isDecimal(text, &n)) {
            v.high = n << 16;
            v.low = 0;
        }
        return v;
    }
    // The fourth part takes the rest, so a fifth part makes it invalid.
    QStringList parts;
    QString rest = text;
    // Splits at most three times: "1.2.3.4.5" gives a fourth part "4.5", which isDecimal rejects,
    // so low stays all ones and the version is absent.
    while (parts.size() < 3) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0)
            break;
        parts.append(rest.left(at));
        rest = rest.mid(at + 1);
    }
    parts.append(rest);

    const quint32 a = leadingDigits(parts[0]);
    const quint32 b = leadingDigits(parts[1]) & 0xFFFFu;
    v.high = (a << 16) | b;
    if (parts.size() == 2) {
        v.low = 0;
    } else if (parts.size() == 3) {
        v.low = (leadingDigits(parts[2]) & 0xFFFFu) << 16;
    } else {
        quint32 d = 0;
        if (isDecimal(parts[3], &d))
            v.low = ((leadingDigits(parts[2]) & 0xFFFFu) << 16) | (d & 0xFFFFu);
    }
    return v;
}

QString FormatVersion(const FileVersion &version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.high >> 16)
        .arg(version.high & 0xFFFFu)
        .arg(version.low >> 16)
        .arg(version.low & 0xFFFFu);
}

FileVersion GetFileVersion(const QString &fileName)
{
    FileVersion v;
    if (fileName.isEmpty())
        return v;
    const auto info = VersionInfo::fromFile(toFileSystemPath(fileName));
    if (!info || !info->fixedFileVersion)
        return v;
    const auto &f = *info->fixedFileVersion;
    // The four fixed parts pack in order, two to each half.
    v.high = (quint32(f[0]) << 16) | f[1];
    v.low = (quint32(f[2]) << 16) | f[3];
    return v;
}
