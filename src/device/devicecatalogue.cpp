#include "devicecatalogue.h"

#include "devicelibrary.h"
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
        const QString family = DeviceLibrary::family(name);

        // Within its family: before the first device that sorts after it, else after the last.
        qsizetype lastOfFamily = -1;
        qsizetype insertAt = -1;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            if (!isDeviceEntry(merged[i]) || DeviceLibrary::family(merged[i]) != family)
                continue;
            if (DeviceLibrary::naturalLess(name, merged[i])) {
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
            return isDeviceEntry(e) && DeviceLibrary::naturalLess(family, DeviceLibrary::family(e));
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
            merged.insert(before,
                          QStringLiteral(";---- PIC") + DeviceLibrary::family(merged[before]));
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
