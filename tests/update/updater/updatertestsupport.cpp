#include "updatertestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

UpdaterSandbox::UpdaterSandbox()
{
    for (const QString &dir : {programDir(), downloadDir(), documentsDir(), tempDir()})
        QDir().mkpath(dir);
}

QProcessEnvironment UpdaterSandbox::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documentsDir());
    env.insert(QStringLiteral("TMPDIR"), tempDir());
    env.insert(QStringLiteral("ORVEX_TESTPROG_RECORD"), recordPath());
    return env;
}

int UpdaterSandbox::runUpdater(const QStringList &args) const
{
    QProcess process;
    process.setProgram(QStringLiteral(WUSETUP_PATH));
    process.setArguments(args);
    process.setWorkingDirectory(programDir());
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QStringList UpdaterSandbox::logLines(const QString &name) const
{
    static const QRegularExpression stamp(
        QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d(:\d{3})?)"));
    QString text = QString::fromUtf8(readFile(documentsDir() + QLatin1Char('/') + name));
    text.replace(stamp, QStringLiteral("T"));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList UpdaterSandbox::recordedStarts() const
{
    QStringList starts;
    QString current;
    const QStringList lines = QString::fromUtf8(readFile(recordPath())).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("start ")))
            current = line.mid(6);
        else if (line.startsWith(QStringLiteral("arg [")) && line.endsWith(QLatin1Char(']')))
            current += QLatin1Char('|') + line.mid(5).chopped(1);
        else if (line == QStringLiteral("end"))
            starts.append(current);
    }
    return starts;
}

void UpdaterSandbox::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray UpdaterSandbox::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}
