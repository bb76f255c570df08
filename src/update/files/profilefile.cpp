/*
 * Parses INI-style text into a map of sections, each mapping keys to string values. Section and
 * key names are trimmed and case-folded on both parse and lookup, so lookups ignore case and
 * spacing. Typed readers are layered on readString: readInteger parses strictly, and readBool
 * accepts only 1 as true.
 */
#include "profilefile.h"

#include "filesystempath.h"
#include "textfile.h"

#include <QFile>

namespace {

QString fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace

ProfileFile ProfileFile::fromBytes(const QByteArray &bytes)
{
    ProfileFile profile;
    QHash<QString, QString> *current = nullptr;
    const QString text = TextFile::decode(bytes);
    for (const QString &rawLine : TextFile::splitLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Without a closing ']', the rest of the line is the section name. A repeated section
            // header reuses the same map, so the two parts merge.
            const QString name = fold(line.mid(1, close < 0 ? -1 : close - 1));
            current = &profile.m_sections[name];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before the first section, and lines without '=', are skipped.
        if (current == nullptr || eq < 0)
            continue;
        const QString key = fold(line.left(eq));
        // The first value of a key wins, and later duplicates in the same section are ignored.
        if (current->contains(key))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // One matching pair of quotes is removed, so "'a b'" gives "a b" while "'a" is kept as
        // written.
        if (value.size() >= 2 &&
            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        current->insert(key, value);
    }
    return profile;
}

ProfileFile ProfileFile::fromFile(const QString &path)
{
    QFile file(toFileSystemPath(path));
    // An unreadable file gives an empty profile, so every read returns its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

bool ProfileFile::hasSection(const QString &section) const
{
    return m_sections.contains(fold(section));
}

bool ProfileFile::hasKey(const QString &section, const QString &key) const
{
    const auto it = m_sections.constFind(fold(section));
    return it != m_sections.cend() && it->contains(fold(key));
}

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    const auto it = m_sections.constFind(fold(section));
    if (it == m_sections.cend())
        return defaultValue;
    const auto value = it->constFind(fold(key));
    return value == it->cend() ? defaultValue : *value;
}

bool ProfileFile::parseInteger(const QString &text, int *value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // One sign is allowed, and a sign alone or an empty text is rejected.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    if (i == t.size())
        return false;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        n = n * 10 + (c.unicode() - '0');
        // The magnitude is capped at 2^31 during the scan, so long digit strings cannot overflow
        // n. After the sign is applied, only -2147483648 may use that full magnitude: "2147483648"
        // fails and "-2147483648" passes.
        if (n > qint64(0x80000000))
            return false;
    }
    if (negative)
        n = -n;
    if (n > 0x7FFFFFFF)
        return false;
    *value = int(n);
    return true;
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    return parseInteger(readString(section, key), &value) ? value : defaultValue;
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Only the value 1 is true: "2" gives false, and "yes", which is not an integer, gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) == 1;
}
