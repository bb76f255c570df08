#include "packagemanager.h"

#include <QFileInfo>
#include <QProcess>

namespace PackageManager {

namespace {

// dpkg -S reads its argument as a pattern when it holds one of these.
bool hasPatternCharacters(const QString &path)
{
    for (const QChar c : path) {
        if (c == u'*' || c == u'?' || c == u'[' || c == u'\\')
            return true;
    }
    return false;
}

bool dpkgKnows(const QString &path)
{
    if (hasPatternCharacters(path))
        return false;
    QProcess dpkg;
    dpkg.setProcessChannelMode(QProcess::SeparateChannels);
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-S"), path});
    // Without dpkg nothing on this system is the package manager's in its sense.
    if (!dpkg.waitForStarted() || !dpkg.waitForFinished(30000)) {
        dpkg.kill();
        dpkg.waitForFinished();
        return false;
    }
    if (dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0)
        return false;
    // "package[, package]: path"; diversion notes name the path too but own nothing.
    const QString owned = QStringLiteral(": ") + path;
    for (const QByteArray &line : dpkg.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.endsWith(owned) && !text.startsWith(QLatin1String("diversion by ")))
            return true;
    }
    return false;
}

} // namespace

bool ownsProgramFolder(const QString &folder, const QString &programName)
{
    const QString dir = QFileInfo(folder).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    const QFileInfo program(dir + QLatin1Char('/') + programName);
    if (dpkgKnows(!programName.isEmpty() && program.exists() ? program.filePath() : dir))
        return true;
    const bool underUsr = dir == QLatin1String("/usr") || dir.startsWith(QLatin1String("/usr/"));
    return underUsr && !QFileInfo(dir).isWritable();
}

QString updatedBySystemText()
{
    return QStringLiteral("This copy of Orvex is updated by the system's package manager.");
}

} // namespace PackageManager
