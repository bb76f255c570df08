/*
 * Shared helpers for pack sources: open chooses a folder or archive reader by what the path is,
 * displayPath names files inside a pack for messages, and checkedName screens a relative name
 * before a subclass opens it.
 */
#include "packsource.h"

#include "orvexerror.h"
#include "packarchive.h"
#include "packfolder.h"

#include <QFileInfo>

QString PackSource::displayPath(const QString &relative) const
{
    return path() + QLatin1Char('/') + relative;
}

std::unique_ptr<PackSource> PackSource::open(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return std::make_unique<PackFolder>(path);
    if (info.isFile() && isArchiveName(path))
        return std::make_unique<PackArchive>(path);
    throw OrvexError(QStringLiteral("%1: neither a pack folder nor a .atpack file").arg(path));
}

bool PackSource::isArchiveName(const QString &path)
{
    return path.endsWith(QLatin1String(".atpack"), Qt::CaseInsensitive);
}

QString PackSource::checkedName(const QString &relative) const
{
    QString name = relative;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Repeated, so "././a" becomes "a".
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    const QStringList parts = name.split(QLatin1Char('/'));
    // Refuses empty names, rooted names, any ".." part, and drive forms such as "C:x", which are
    // detected by the second character.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        parts.contains(QLatin1String("..")) || (name.size() > 1 && name[1] == QLatin1Char(':')))
        throw OrvexError(
            QStringLiteral("%1: the pack names a file outside itself").arg(displayPath(relative)));
    return name;
}
