#include "updater.h"

#include "archive.h"
#include "archivename.h"
#include "cabinet.h"
#include "filereplace.h"
#include "filesystempath.h"
#include "pathmacros.h"
#include "processwait.h"
#include "profilefile.h"
#include "szdd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <climits>

namespace {

// A component list may name further lists; a list naming itself must not loop for ever.
constexpr int maxListDepth = 4;
// Values of a component list are read up to this length.
constexpr int maxListValue = 128;

bool isProcessNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const qint64 n = text.toLongLong();
    return n > 0 && n <= INT_MAX;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz"));
}

} // namespace

int Updater::run(const QStringList &args)
{
    // Nothing is installed unless the caller says which process to wait for and where the
    // components are.
    if (args.isEmpty() || !isProcessNumber(args[0]) || args.size() < 5)
        return UpdaterBadArguments;

    const QDateTime waitStart = QDateTime::currentDateTime();
    waitForProcessEnd(static_cast<pid_t>(args[0].toInt()));
    const QDateTime waitEnd = QDateTime::currentDateTime();

    const SpecialFolders folders = SpecialFolders::system();
    const QString documents = withSlash(toFileSystemPath(folders.doc));
    const QString handOver = documents + QStringLiteral("WUPDATE.INI");
    QString logName = ProfileFile::fromFile(handOver).readString(
        QStringLiteral("CONFIG"), QStringLiteral("LOGFILENAME"), QStringLiteral("WUPDATE.LOG"));
    QFile::remove(handOver);
    if (!logName.contains(QLatin1Char('\\')) && !logName.contains(QLatin1Char('/')) &&
        !logName.contains(QLatin1Char(':')))
        logName = documents + logName;
    QThread::msleep(500);

    m_log.open(toFileSystemPath(logName), args[1] == QStringLiteral("L"));
    m_programFolder = QDir::currentPath();
    m_log.write(QStringLiteral("UPD v2.0.4.0 started"));
    m_log.write(QStringLiteral("UPD current directory: ") + m_programFolder);
    m_log.write(QStringLiteral("UPD waited from ") + timeText(waitStart) + QStringLiteral(" to ") +
                timeText(waitEnd) + QStringLiteral(" for application close"));

    const QString sourceFolder = withSlash(toFileSystemPath(args[4]));
    const QString targetFolder = withSlash(m_programFolder);
    for (qsizetype i = 5; i < args.size(); ++i)
        processComponent(args[i], sourceFolder, targetFolder, 0);

    if (args[2] != QStringLiteral("null"))
        restartProgram(args[2], args[3]);
    return UpdaterOk;
}

void Updater::processComponent(const QString &name, const QString &sourceFolder,
                               const QString &targetFolder, int infDepth)
{
    // Components come from the download folder and land in their target folder under their own
    // name, so a name must not reach anywhere else.
    if (!memberPathBelow(name)) {
        m_log.write(QStringLiteral("Upd refused component name ") + name);
        return;
    }
    const QString upper = name.toUpper();
    if (upper.endsWith(QStringLiteral("_NEW")))
        copyNewFile(name, sourceFolder, targetFolder);
    else if (upper.endsWith(QStringLiteral(".INF")))
        processList(name, sourceFolder, infDepth);
    else if (upper.endsWith(QStringLiteral(".PAT")))
        m_log.write(QStringLiteral("Upd patch ") + name +
                    QStringLiteral(" not applied: no patch utility"));
    else if (upper.endsWith(QStringLiteral(".CAB")))
        extractCabinetFile(name, sourceFolder, targetFolder);
    else if (upper.endsWith(QStringLiteral(".EXE")))
        executeFile(name, sourceFolder, targetFolder);
    else
        expandFile(name, sourceFolder, targetFolder);
}

void Updater::copyNewFile(const QString &name, const QString &sourceFolder,
                          const QString &targetFolder)
{
    const QString base = name.chopped(4);
    const QString fileName = toFileSystemPath(name);
    QString source = sourceFolder + fileName;
    // The download keeps the case of the link; the list may write the suffix either way.
    for (const QString &candidate : {fileName, toFileSystemPath(base) + QStringLiteral("_new"),
                                     toFileSystemPath(base) + QStringLiteral("_NEW")}) {
        if (QFileInfo(sourceFolder + candidate).isFile()) {
            source = sourceFolder + candidate;
            break;
        }
    }
    if (!QFileInfo(source).isFile())
        return;
    const QString target = targetFolder + toFileSystemPath(base);
    m_log.write(QStringLiteral("Upd copying file : ") + sourceFolder + base +
                QStringLiteral("_NEW to ") + target);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !replaceFileWithCopy(target, source))
        m_log.write(QStringLiteral("Upd copy error ") + source + QLatin1Char(' ') + target);
}

void Updater::processList(const QString &name, const QString &sourceFolder, int infDepth)
{
    m_log.write(QStringLiteral("Upd inf file: ") + sourceFolder + name);
    if (infDepth >= maxListDepth) {
        m_log.write(QStringLiteral("Upd inf nested too deep ") + name);
        return;
    }
    const ProfileFile list = ProfileFile::fromFile(sourceFolder + toFileSystemPath(name));
    const QString section = QStringLiteral("FILES");
    const int count = list.readInteger(section, QStringLiteral("COUNT"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString fileKey = QStringLiteral("FILE") + QString::number(i);
        const QString targetKey = QStringLiteral("TARGET") + QString::number(i);
        // A count beyond the listed entries names nothing more.
        if (!list.hasKey(section, fileKey) && !list.hasKey(section, targetKey))
            break;
        const QString file = list.readString(section, fileKey).left(maxListValue);
        const QString target = list.readString(section, targetKey).left(maxListValue);
        m_log.write(QStringLiteral("upd inf ") + QString::number(i) + QStringLiteral(" : ") + file +
                    QLatin1Char(' ') + target);
        bool refused = false;
        const QString folder = listTargetFolder(target, &refused);
        if (refused) {
            m_log.write(QStringLiteral("Upd refused inf target ") + target);
            continue;
        }
        processComponent(file, sourceFolder, folder, infDepth + 1);
    }
}

QString Updater::listTargetFolder(const QString &target, bool *refused) const
{
    *refused = false;
    if (target.isEmpty())
        return {};
    // A drive letter names no folder on this system.
    if (target.size() >= 2 && target[1] == QLatin1Char(':')) {
        *refused = true;
        return {};
    }
    SpecialFolders folders;
    folders.win = QStringLiteral("/");
    folders.sys = QStringLiteral("/usr/lib");
    folders.app = m_programFolder;
    folders.tmp = QDir::tempPath();
    folders.pf = qEnvironmentVariable("ProgramFiles");
    const QString expanded = expandPrefixes(target, [&folders](const QString &upperName) {
        // The updater knows these five. Any other macro, or one whose folder is unknown here,
        // stands for "." (the program folder) rather than for the root folder.
        static const QStringList known = {QStringLiteral("WIN"), QStringLiteral("APP"),
                                          QStringLiteral("SYS"), QStringLiteral("TMP"),
                                          QStringLiteral("PF")};
        if (!known.contains(upperName) ||
            macroFolder(upperName, folders).value_or(QString()).isEmpty())
            return QStringLiteral(".");
        return convertPrefix(upperName, folders);
    });
    // The list's author chooses the folder, as the control file's author chooses a target folder:
    // it could name any folder outright. Only the names of the files put there are held to it.
    QString folder = toFileSystemPath(expanded);
    if (!folder.startsWith(QLatin1Char('/')))
        folder = withSlash(m_programFolder) + folder;
    return withSlash(QDir::cleanPath(folder));
}

void Updater::extractCabinetFile(const QString &name, const QString &sourceFolder,
                                 const QString &targetFolder)
{
    m_log.write(QStringLiteral("Upd cab extract ") + name + QLatin1Char(' ') + targetFolder);
    const QString cabinet = sourceFolder + toFileSystemPath(name);
    const ArchiveResult result =
        extractCabinet(cabinet, targetFolder.isEmpty() ? m_programFolder : targetFolder);
    if (!result.ok) {
        m_log.write(QStringLiteral("Upd cabextract failed"));
        m_log.write(QStringLiteral("Upd cabextract error: ") + result.error);
        return;
    }
    // The downloaded copy, never a file of the program folder that has the same name.
    QFile::remove(cabinet);
}

void Updater::executeFile(const QString &name, const QString &sourceFolder,
                          const QString &targetFolder)
{
    // The program runs in the program folder wherever a list meant it to go.
    m_log.write(QStringLiteral("Upd execute ") + name + QLatin1Char(' ') + targetFolder);
    const QString program = sourceFolder + toFileSystemPath(name);
    QFile file(program);
    // A download arrives without the execute bit.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(m_programFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        m_log.write(QStringLiteral("Upd execute failed ") + name + QStringLiteral(": ") +
                    process.errorString());
        return;
    }
    process.waitForFinished(-1);
    QThread::msleep(500);
    QFile::remove(program);
}

void Updater::expandFile(const QString &name, const QString &sourceFolder,
                         const QString &targetFolder)
{
    m_log.write(QStringLiteral("Upd lzexpand ") + name + QLatin1Char(' ') + targetFolder);
    const QString compressed = sourceFolder + toFileSystemPath(name);
    if (detectArchiveFormat(compressed) != ArchiveFormat::Szdd) {
        // A file that is not compressed is taken as it is, as the expansion service does.
        m_log.write(QStringLiteral("Upd lzexpand dest. filename ") + name);
        if (!targetFolder.isEmpty() &&
            (!QDir().mkpath(targetFolder) ||
             !replaceFileWithCopy(targetFolder + toFileSystemPath(name), compressed)))
            m_log.write(QStringLiteral("Upd copy error ") + compressed + QLatin1Char(' ') +
                        targetFolder + name);
        return;
    }
    const ArchiveResult result =
        expandSzdd(compressed, targetFolder.isEmpty() ? sourceFolder : targetFolder);
    if (!result.ok || result.written.isEmpty()) {
        m_log.write(QStringLiteral("Upd lzexpand failed ") + name + QStringLiteral(": ") +
                    result.error);
        return;
    }
    m_log.write(QStringLiteral("Upd lzexpand dest. filename ") +
                QFileInfo(result.written.first()).fileName());
    QFile::remove(compressed);
}

void Updater::restartProgram(const QString &program, const QString &parameter)
{
    m_log.write(QStringLiteral("UPD restart ") + program + QLatin1Char(' ') + parameter);
    // The parameter is one argument; a single blank stands for none.
    QStringList arguments;
    if (parameter != QStringLiteral(" "))
        arguments.append(parameter);
    if (QProcess::startDetached(toFileSystemPath(program), arguments, m_programFolder))
        m_log.write(QStringLiteral("UPD has EXE restarted"));
    else
        m_log.write(QStringLiteral("UPD restart failed ") + program);
}
