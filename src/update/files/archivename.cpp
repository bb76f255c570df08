/*
 * Checks names that come from archives before they choose where files go. Stored names are reduced
 * to a clean relative path, and folders are created one level at a time. After each step,
 * canonical paths confirm that no link leads the result out of the base folder.
 */
#include "archivename.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

std::optional<QString> memberPathBelow(const QString &storedName, QString *reason)
{
    auto refuse = [reason](const char *why) -> std::optional<QString> {
        if (reason)
            *reason = QString::fromLatin1(why);
        return std::nullopt;
    };
    QString name = storedName;
    // Backslashes become slashes first, so every later check treats both separators alike.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return refuse("empty name");
    if (name.startsWith(QLatin1Char('/')))
        return refuse("absolute name");
    // Catches "C:foo" as well as "C:\foo"; a name such as "1:x" passes because the first character
    // is not a letter.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return refuse("name with a drive letter");
    if (name.contains(QChar(0)))
        return refuse("name with a NUL character");
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        // Any ".." part is refused, even one that would stay inside ("a/../b"). Empty and "."
        // parts are dropped, so "./a//b" gives "a/b".
        if (part == QLatin1String(".."))
            return refuse("name that climbs out of the target folder");
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        parts << part;
    }
    if (parts.isEmpty())
        return refuse("name without a file name");
    return parts.join(QLatin1Char('/'));
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder or path gives
    // false.
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString inner = QFileInfo(path).canonicalFilePath();
    if (base.isEmpty() || inner.isEmpty())
        return false;
    // The separator is appended before the prefix test. Without it, "/tmp/ab" would count as
    // inside "/tmp/a".
    return inner == base ||
           inner.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

bool makeFolderBelow(const QString &base, const QString &relativeFolder, QString *error)
{
    QString current = base;
    // Each part is checked or created in turn, using mkdir rather than mkpath, so a link placed at
    // any level is seen before anything is created beyond it.
    for (const QString &part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        // isSymLink also catches a dangling link, which exists() misses. Its isDir is false, so it
        // is refused.
        if (info.exists() || info.isSymLink()) {
            if (!info.isDir() || !isInsideFolder(base, current)) {
                if (error)
                    *error = QStringLiteral("%1 is not a folder inside %2").arg(current, base);
                return false;
            }
        } else if (!QDir().mkdir(current)) {
            if (error)
                *error = QStringLiteral("Cannot create folder %1").arg(current);
            return false;
        }
    }
    return true;
}
