/*
 * Keeps one process-wide log file name behind a mutex and appends formatted lines to the file that
 * name stands for. formatLine builds the text; addToLog takes a copy of the current name under the
 * lock, resolves it against the documents folder and appends one line.
 */
#include "updatelog.h"

#include "filesystempath.h"
#include "updatedate.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

QMutex logMutex;
// Initialised on first call; every reader and writer takes logMutex first.
QString &logName()
{
    static QString name = QStringLiteral("WUPDATE.LOG");
    return name;
}

} // namespace

QString UpdateLog::fileName()
{
    const QMutexLocker lock(&logMutex);
    return logName();
}

void UpdateLog::setFileName(const QString &name)
{
    const QMutexLocker lock(&logMutex);
    logName() = name;
}

QString UpdateLog::resolve(const QString &name, const QString &documentsFolder)
{
    // Any separator or colon makes the name a path as given; "WUPDATE.LOG" with folder
    // "/home/u/Docs" becomes "/home/u/Docs/WUPDATE.LOG".
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return name;
    return QDir(toFileSystemPath(documentsFolder)).filePath(name);
}

void UpdateLog::addToLog(const QString &line, const QString &documentsFolder)
{
    // The lock is released once fileName returns, so opening and writing the file are not
    // serialised between threads.
    QFile file(toFileSystemPath(resolve(fileName(), documentsFolder)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(line.toUtf8() + '\n');
}

QString UpdateLog::formatLine(const QDateTime &when, int number, const QString &text, int status, int error)
{
    return formatShortDate(when.date()) + QLatin1Char(' ') + formatShortTime(when.time())
           + QStringLiteral(" : [%1] %2 (Status:%3) (Error:%4)").arg(QString::number(number), text, QString::number(status), QString::number(error));
}
