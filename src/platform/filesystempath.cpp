/*
 * Turns the program's backslash paths into file-system paths and builds the cannot-open error from
 * them.
 */
#include "filesystempath.h"

#include "orvexerror.h"

#include <QDir>
#include <QFileInfo>

QString toFileSystemPath(const QString &path, const QString &folder)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder.isEmpty() ? result : QDir(folder).filePath(result);
}

void throwCannotOpenFile(const QString &path, const QString &systemError, const QString &folder)
{
    // The message shows the absolute path: a relative name is first resolved against `folder`.
    const QString absolute = QFileInfo(toFileSystemPath(path, folder)).absoluteFilePath();
    throw OrvexError(QStringLiteral("Cannot open file \"%1\". %2").arg(absolute, systemError));
}
