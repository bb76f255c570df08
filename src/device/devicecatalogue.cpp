#include "devicecatalogue.h"

#include "orvexerror.h"
#include "textfile.h"

#include <QSet>
#include <QStringView>
#include <algorithm>

void stripCatalogueEntries(QStringList &entries)
{
    qsizetype i = 0;
    while (i < entries.size()) {
        QString &entry = entries[i];
        if (entry.startsWith(QLatin1String("PIC17"))) {
            entries.removeAt(i); // the entry moving into place is examined next
            continue;
        }
        if (entry.startsWith(QLatin1String("PIC")))
            entry = entry.mid(3, 20);
        ++i;
    }
}

void LoadDeviceCatalogue(DeviceCatalogue &catalogue, const QString &path, const QString &dataFolder)
{
    QStringList lines = TextFile::readLines(path, dataFolder);
    if (!lines.isEmpty())
        catalogue.text = lines.first();
    stripCatalogueEntries(lines);
    catalogue.entries = std::move(lines);
}

namespace {

bool isDeviceEntry(const QString &entry)
{
    return !entry.isEmpty() && !entry.startsWith(QLatin1Char(';'));
}

// "16F", "16LF", "18F", "12CE": the leading digits and the letters after them, which the
// catalogue groups devices by.
QString deviceFamily(const QString &name)
{
    qsizetype end = 0;
    while (end < name.size() && name[end].isDigit())
        ++end;
    const qsizetype letters = end;
    while (end < name.size() && name[end] >= u'A' && name[end] <= u'Z')
        ++end;
    return end > letters ? name.left(end) : name.left(2);
}

// Digit runs compare by value, so 16F84 comes before 16F628.
bool naturalLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            const QStringView na = a.sliced(si, ei - si);
            const QStringView nb = b.sliced(sj, ej - sj);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

} // namespace

QStringList mergeCatalogueEntries(const QStringList &entries, const QStringList &added)
{
    QStringList merged = entries;
    QSet<QString> listed;
    for (const QString &entry : entries) {
        if (isDeviceEntry(entry))
            listed.insert(entry.toUpper());
    }
    for (const QString &name : added) {
        if (!isDeviceEntry(name) || listed.contains(name.toUpper()))
            continue;
        listed.insert(name.toUpper());
        const QString family = deviceFamily(name);

        // Within its family: before the first device that sorts after it, else after the last.
        qsizetype lastOfFamily = -1;
        qsizetype insertAt = -1;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            if (!isDeviceEntry(merged[i]) || deviceFamily(merged[i]) != family)
                continue;
            if (naturalLess(name, merged[i])) {
                insertAt = i;
                break;
            }
            lastOfFamily = i;
        }
        if (insertAt < 0 && lastOfFamily >= 0)
            insertAt = lastOfFamily + 1;
        if (insertAt >= 0) {
            merged.insert(insertAt, name);
            continue;
        }

        // A family of its own, as a group before the first family that sorts after it: before
        // that group's opening line, or, where it has none (the first group), in its place,
        // with an opening line given to the group it moves down.
        const QString opening = QStringLiteral(";---- PIC") + family;
        const auto after = std::find_if(merged.cbegin(), merged.cend(), [&](const QString &e) {
            return isDeviceEntry(e) && naturalLess(family, deviceFamily(e));
        });
        const bool anyBefore = std::any_of(merged.cbegin(), after, isDeviceEntry);
        const qsizetype before = after - merged.cbegin();
        if (after == merged.cend()) {
            if (anyBefore)
                merged.append(opening);
            merged.append(name);
        } else if (before > 0 && merged[before - 1].startsWith(QLatin1Char(';'))) {
            merged.insert(before - 1, name);
            merged.insert(before - 1, opening);
        } else {
            merged.insert(before, QStringLiteral(";---- PIC") + deviceFamily(merged[before]));
            merged.insert(before, name);
            if (anyBefore)
                merged.insert(before, opening);
        }
    }
    return merged;
}

QStringList packCatalogueEntries(const QStringList &packFolders)
{
    QStringList entries;
    for (const QString &folder : packFolders) {
        // An empty folder would name the working directory, the library's.
        if (folder.isEmpty())
            continue;
        try {
            QStringList lines = TextFile::readLines(DeviceCataloguePath, folder);
            stripCatalogueEntries(lines);
            entries += lines;
        } catch (const OrvexError &) {
            // A pack without a readable catalogue adds no device to the list; its devices still
            // load by name.
        }
    }
    return entries;
}
