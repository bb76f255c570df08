/*
 * Appends timestamped lines to the updater's log when it is enabled. open only records the path
 * and the switch, and each write opens the file, appends one line and closes it again.
 */
#include "updaterlog.h"

#include <QDateTime>
#include <QFile>

void UpdaterLog::open(const QString &path, bool enabled)
{
    m_path = path;
    m_enabled = enabled;
}

void UpdaterLog::write(const QString &text) const
{
    if (!m_enabled)
        return;
    QFile file(m_path);
    // A log that cannot be written must not stop the update.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
        QStringLiteral(" : [000] ") + text + QLatin1Char('\n');
    file.write(line.toUtf8());
}
