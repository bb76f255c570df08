#include "webupdate.h"

#include "archive.h"
#include "archivename.h"
#include "cabinet.h"
#include "fetch.h"
#include "filefingerprint.h"
#include "filereplace.h"
#include "filesink.h"
#include "filesystempath.h"
#include "memorysink.h"
#include "networkroute.h"
#include "orvexerror.h"
#include "profilefile.h"
#include "registrystore.h"
#include "sha256.h"
#include "stagedfile.h"
#include "szdd.h"
#include "textfile.h"
#include "updatedate.h"
#include "updatelog.h"
#include "updatemessages.h"
#include "updateprompts.h"
#include "updatercommandline.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

namespace {

// The update server of Orvex; ORVEX_UPDATE_URL points a mirror (or a test) elsewhere.
const char defaultUpdateUrl[] = "http://www.tarnwell.example/DT/Orvex/Orvex_UPDATE/Orvex.INF";

// A control file is a few kilobytes; a larger one is not read.
constexpr qint64 maxControlFileSize = 16 * 1024 * 1024;

QString fs(const QString &path)
{
    return toFileSystemPath(path);
}

QString withTrailingBackslash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

QString upperExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool isRtf(const QByteArray &text)
{
    return text.left(5).toLower() == "{\\rtf";
}

QStringList textLines(const QByteArray &text)
{
    return TextFile::splitLines(TextFile::decode(text));
}

std::optional<QStringList> optionalLines(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    return textLines(*text);
}

// Device and inode: which file a path names right now.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(quint64(info.st_dev), quint64(info.st_ino));
}

// While a transfer waits for its server the windows keep working, so a cancel also stops a
// server that accepts and never answers.
std::function<bool()> whileWaiting(TWebUpdate &update)
{
    return [&update] {
        if (update.prompts())
            update.prompts()->processEvents();
        bool cancel = update.Cancelled();
        update.CheckProgressCancel(cancel);
        return !cancel;
    };
}

} // namespace

TWebUpdate::TWebUpdate(QObject *parent) : QObject(parent)
{
    m_folders = SpecialFolders::system();
    m_userRegistry = RegistryStore::userStorePath();
    m_machineRegistry = QFileInfo(m_userRegistry).dir().filePath(QStringLiteral("machine.reg"));
}

TWebUpdate::~TWebUpdate() = default;

QString TWebUpdate::orvexUpdateUrl()
{
    const QString env = qEnvironmentVariable("ORVEX_UPDATE_URL");
    return env.isEmpty() ? QString::fromLatin1(defaultUpdateUrl) : env;
}

void TWebUpdate::applyOrvexSettings()
{
    Agent = QStringLiteral("TWebUpdate");
    DateFormat = QStringLiteral("dd/mm/yyyy");
    DateSeparator = u'/';
    ExtractCAB = true;
    setLogFileName(QStringLiteral("WUPDATE.LOG"));
    PostUpdateInfo.Enabled = false;
    Signature = QStringLiteral("WebUpdate");
    TempDirectory = QStringLiteral(".");
    TimeFormat = QStringLiteral("hh:nn");
    TimeSeparator = u':';
    setControlFileUrl(orvexUpdateUrl());
}

bool TWebUpdate::setControlFileUrl(const QString &url)
{
    // Nothing of an earlier address stays, least of all its credentials.
    Host.clear();
    Port = 21;
    FTPDirectory.clear();
    UserID.clear();
    Password.clear();
    const QString lower = url.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        UpdateType = httpUpdate;
        URL = url;
        return true;
    }
    if (lower.startsWith(QLatin1String("ftp://"))) {
        const QUrl parsed(url);
        if (parsed.isValid() && !parsed.host().isEmpty()) {
            UpdateType = ftpUpdate;
            Host = parsed.host();
            Port = parsed.port(21);
            UserID = parsed.userName();
            Password = parsed.password();
            const QString path = parsed.path();
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            FTPDirectory = slash > 0 ? path.left(slash) : QString();
            URL = path.mid(slash + 1);
            return true;
        }
    } else if (lower.startsWith(QLatin1String("file://"))) {
        UpdateType = fileUpdate;
        URL = QUrl(url).toLocalFile();
        return true;
    } else if (!lower.contains(QLatin1String("://"))) {
        UpdateType = fileUpdate;
        URL = QDir().absoluteFilePath(url);
        return true;
    }
    UpdateType = httpUpdate;
    URL = url;
    return false;
}

QString TWebUpdate::LogFileName() const
{
    return UpdateLog::fileName();
}

void TWebUpdate::setLogFileName(const QString &name)
{
    UpdateLog::setFileName(name);
}

void TWebUpdate::setRegistryFiles(const QString &user, const QString &machine)
{
    m_userRegistry = user;
    m_machineRegistry = machine;
}

// ---------------------------------------------------------------------------------------------
// Status reports, log, path macros

void TWebUpdate::ReportStatus(int messageNumber, const QString &arg, int statusCode, int errorCode)
{
    const QString text = formatUpdateMessage(messageNumber, arg);
    if (Logging)
        AddToLog(UpdateLog::formatLine(QDateTime::currentDateTime(), messageNumber, text, statusCode, errorCode));
    if (OnStatus)
        OnStatus(text, statusCode, errorCode);
}

void TWebUpdate::AddToLog(const QString &line) const
{
    UpdateLog::addToLog(line, documentsFolder());
}

QString TWebUpdate::documentsFolder() const
{
    return m_folders.doc.isEmpty() ? QDir::tempPath() : m_folders.doc;
}

QString TWebUpdate::ExpandPrefixes(const QString &text)
{
    QString path = text;
    if (OnConvertPrefix)
        OnConvertPrefix(path);
    return expandPrefixes(path, [this](const QString &name) { return ConvertPrefix(name); });
}

QString TWebUpdate::ConvertPrefix(const QString &name)
{
    SpecialFolders folders = m_folders;
    folders.tmp = WinTempDir();
    return convertPrefix(name, folders);
}

QString TWebUpdate::WinTempDir() const
{
    if (!UseWinTempDir)
        return withTrailingBackslash(TempDirectory);
    return withTrailingBackslash(m_systemTemp.isEmpty() ? QDir::tempPath() : m_systemTemp);
}

QDateTime TWebUpdate::ParseUpdateDate(const QString &date, const QString &time) const
{
    return ::ParseUpdateDate(date, time, DateFormat, DateSeparator, TimeSeparator);
}

// ---------------------------------------------------------------------------------------------
// Registry side of LastURLEntry

QString TWebUpdate::registryKeyPath() const
{
    return LastURLEntry.Key + QLatin1Char('\\') + LastURLEntry.Section;
}

QString TWebUpdate::registryFile() const
{
    return LastURLEntry.RegRoot == lurLOCALMACHINE ? m_machineRegistry : m_userRegistry;
}

QString TWebUpdate::registryValue(const QString &name) const
{
    RegistryStore store(registryFile());
    const RegistryData::Key key = store.openKey(registryKeyPath());
    const RegistryValue *value = RegistryData::value(key, name);
    if (value == nullptr)
        return {};
    return value->type == RegistryValue::Dword ? QString::number(value->dword) : value->text;
}

void TWebUpdate::setRegistryValue(const QString &name, const QString &value)
{
    RegistryStore store(registryFile());
    const QString path = registryKeyPath();
    store.update([&](RegistryData &data) { data.setValue(path, name, RegistryValue::fromString(value)); });
}

QDateTime TWebUpdate::UpdateDateGet()
{
    if (!LastURLEntry.Key.isEmpty() && !LastURLEntry.Section.isEmpty()) {
        QDateTime result = noUpdateDate();
        if (const auto d = parseShortDate(registryValue(QStringLiteral("LastDate")), QStringLiteral("dd/mm/yyyy"),
                                          systemDateSeparator))
            result = QDateTime(*d, QTime(0, 0));
        const QString time = registryValue(QStringLiteral("LastTime"));
        if (const auto t = parseShortTime(time, systemTimeSeparator))
            result = result.addMSecs(t->msecsSinceStartOfDay());
        FSaveUpdate = true;
        return result;
    }
    const QFileInfo local(fs(FLocalFileDateCheck));
    if (!FLocalFileDateCheck.isEmpty() && local.exists())
        return local.lastModified();
    return noUpdateDate();
}

void TWebUpdate::UpdateDatePut(const QDateTime &date)
{
    if (LastURLEntry.Key.isEmpty() || LastURLEntry.Section.isEmpty() || !LastURLEntry.Save)
        return;
    setRegistryValue(QStringLiteral("LastDate"), formatShortDate(date.date()));
    if (date.time() != QTime(0, 0))
        setRegistryValue(QStringLiteral("LastTime"), formatShortTime(date.time()));
}

QString TWebUpdate::URLGet()
{
    if (LastURLEntry.Key.isEmpty() || LastURLEntry.Section.isEmpty())
        return {};
    return registryValue(QStringLiteral("LastURL"));
}

void TWebUpdate::URLPut(const QString &url)
{
    if (LastURLEntry.Key.isEmpty() || LastURLEntry.Section.isEmpty() || !LastURLEntry.Save)
        return;
    setRegistryValue(QStringLiteral("LastURL"), url);
}

// ---------------------------------------------------------------------------------------------
// URL helpers

QString TWebUpdate::URLtoFile(const QString &url)
{
    QString name = url;
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('?')}) {
        const qsizetype at = name.lastIndexOf(separator);
        if (at >= 0)
            name = name.mid(at + 1);
    }
    if (OnFileNameFromURL)
        OnFileNameFromURL(url, name);
    return name;
}

QString TWebUpdate::URLToDomain(const QString &url)
{
    QString rest = url;
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    qsizetype end = rest.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\')}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.left(end);
}

QString TWebUpdate::MakeProxyUrl(const QString &url, const QString &user, const QString &password)
{
    if (!url.startsWith(QLatin1String("HTTP://"), Qt::CaseInsensitive) || user.isEmpty())
        return url;
    return QStringLiteral("http://") + user + QLatin1Char(':') + password + QLatin1Char('@') + url.mid(7);
}

// ---------------------------------------------------------------------------------------------
// Connection

bool TWebUpdate::SystemHasConnection() const
{
    // Without the kernel's route tables the question cannot be asked: count as connected.
    const QString ipv4 = QStringLiteral("/proc/net/route");
    const QString ipv6 = QStringLiteral("/proc/net/ipv6_route");
    if (!QFileInfo(ipv4).isReadable() && !QFileInfo(ipv6).isReadable())
        return true;
    return hasDefaultRoute(ipv4, ipv6);
}

bool TWebUpdate::Connected()
{
    return URL.contains(QLatin1String("127.0.0.1")) || SystemHasConnection();
}

int TWebUpdate::ConnectionType()
{
    return Connected() ? 1 : -1;
}

void TWebUpdate::HangUp()
{
    // Dialling is not available on this system, so there is never a dialled line to end.
    FDialed = false;
}

int TWebUpdate::StartConnection()
{
    FSessionOpen = false;
    if (UpdateType == fileUpdate)
        return 0;
    ReportStatus(918, {}, 3, 0);
    if (UpdateConnect == wucNone)
        return 0;
    const bool connected = Connected();
    if (!connected && UpdateConnect == wucNoConnect)
        return 1;
    if (!connected) {
        // This system offers no dialling; asking for it fails as a refused dial-up would.
        if (UpdateConnect == wucConnectPrompt || UpdateConnect == wucConnectPromptHangup)
            ReportStatus(919, {}, 3, 0);
        else
            ReportStatus(920, {}, 3, 0);
        ReportStatus(953, {}, 3, 0);
        return 3;
    }
    ReportStatus(921, {}, 3, 0);
    FSessionOpen = true;
    FInProgress = true;
    return 0;
}

int TWebUpdate::FTPConnect()
{
    m_ftpConnected = false;
    FFTPDirSet = false;
    m_ftpFolderFailed = false;
    ReportStatus(923, Host, 3, 0);
    // A listing of the server's first folder proves host, port and login.
    FetchOptions options;
    options.userAgent = Agent;
    if (!UserID.isEmpty() && !Password.isEmpty()) {
        options.user = UserID;
        options.password = Password;
    }
    options.ftpPassive = FTPPassive;
    options.connectTimeoutMs = TimeOut;
    options.receiveTimeoutMs = ReceiveTimeOut;
    options.waiting = whileWaiting(*this);
    class Discard : public DownloadSink {
    public:
        bool write(const char *, qsizetype) override { return true; }
    } sink;
    const FetchResult result = fetchUrl(QStringLiteral("ftp://%1:%2/").arg(Host).arg(Port), sink, options);
    if (!result.ok()) {
        m_lastError = result.errorText;
        m_lastErrorCode = int(result.error);
        return -1;
    }
    m_ftpConnected = true;
    return 0;
}

bool TWebUpdate::hasConnection() const
{
    if (UpdateType == fileUpdate)
        return true;
    return FSessionOpen && (UpdateType != ftpUpdate || m_ftpConnected);
}

int TWebUpdate::StopConnection()
{
    if (UpdateType != fileUpdate) {
        // The FTP connection is closed whether or not the server ever answered.
        if (UpdateType == ftpUpdate)
            ReportStatus(954, {}, 3, 0);
        ReportStatus(949, {}, 3, 0);
        if (FDialed && (UpdateConnect == wucConnectPromptHangup || UpdateConnect == wucConnectSilentHangup)) {
            HangUp();
            ReportStatus(955, {}, 3, 0);
        }
        ReportStatus(949, {}, 3, 0);
    }
    FSessionOpen = false;
    m_ftpConnected = false;
    if (!FControlFileName.isEmpty()) {
        if (m_controlFileId && fileIdentity(fs(FControlFileName)) == m_controlFileId)
            QFile::remove(fs(FControlFileName));
        FControlFileName.clear();
        m_controlFileId.reset();
    }
    FInProgress = false;
    return 0;
}

void TWebUpdate::Error()
{
    if (m_lastErrorCode == 0 && m_lastError.isEmpty())
        return;
    const QString text = m_lastError;
    ReportStatus(976, text, 1, m_lastErrorCode);
    if (!OnStatus && UpdateUpdate != wuuSilent && m_prompts)
        m_prompts->showMessage(formatUpdateMessage(976, text), UpdatePrompts::BoxKind::Error);
    m_lastError.clear();
    m_lastErrorCode = 0;
}

// ---------------------------------------------------------------------------------------------
// Progress

void TWebUpdate::ReportFileProgress(const QString &file, qint64 pos, qint64 size)
{
    if (m_progressOpen && m_prompts)
        m_prompts->updateProgress(updateMessageText(978), formatUpdateMessage(977, file), pos, size);
    if (OnFileProgress)
        OnFileProgress(file, pos, size);
}

void TWebUpdate::CheckProgressCancel(bool &cancel)
{
    if (OnProgressCancel)
        OnProgressCancel(cancel);
    if (cancel)
        ReportStatus(964, {}, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Downloads

bool TWebUpdate::URLGetFile(const QString &url, bool uncompress, const QString &targetDir)
{
    ReportStatus(915, url, 3, 0);
    const QString name = URLtoFile(url);
    if (!isPlainFileName(name))
        return false;

    QString target;
    if (UpdateType == fileUpdate) {
        const QFileInfo dir(fs(targetDir));
        target = dir.isFile() ? targetDir : withTrailingBackslash(targetDir) + name;
        QString source = url;
        if (source.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
            source = QUrl(source).toLocalFile();
        if (!copyUpdateFile(source, target))
            return false;
        CustomProcess(target);
    } else {
        target = withTrailingBackslash(targetDir) + name;
        if (!downloadTo(MakeProxyUrl(url, ProxyUserID, ProxyPassword), target, false))
            return false;
    }

    if (uncompress) {
        if (upperExtension(name) == QLatin1String(".CAB")) {
            ReportStatus(965, target, 3, 0);
            ExtractCabinet(target, targetDir);
            if (!KeepIntermediateFiles)
                QFile::remove(fs(target));
        } else {
            ExpandCompressedFile(target);
        }
    }
    return true;
}

bool TWebUpdate::downloadTo(const QString &url, const QString &target, bool)
{
    QString fetchAddress = url;
    FetchOptions options;
    options.userAgent = Agent;
    options.proxy = Proxy;
    options.verifyCertificates = CertCheck == ccEnable;
    options.connectTimeoutMs = TimeOut;
    options.receiveTimeoutMs = ReceiveTimeOut;

    const bool ftp = UpdateType == ftpUpdate;
    if (ftp) {
        if (!url.contains(QLatin1String("://"))) {
            QString path = url;
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            while (path.startsWith(QLatin1Char('/')))
                path.remove(0, 1);
            fetchAddress = QStringLiteral("ftp://%1:%2/%3").arg(Host).arg(Port).arg(path);
        }
        if (!UserID.isEmpty() && !Password.isEmpty()) {
            options.user = UserID;
            options.password = Password;
        }
        options.ftpPassive = FTPPassive;
        // Every transfer logs in afresh, so each one enters the start folder; reported once.
        if (!FTPDirectory.isEmpty()) {
            options.ftpStartFolder = ExpandPrefixes(FTPDirectory);
            if (!FFTPDirSet)
                ReportStatus(974, options.ftpStartFolder, 3, 0);
        }
        FFTPDirSet = true;
    } else if (Authenticate == waAlways && (UserID.isEmpty() || Password.isEmpty())) {
        const auto login = m_prompts ? m_prompts->askLogin(QStringLiteral("Connect to ") + URLToDomain(url))
                                     : std::nullopt;
        if (!login) {
            ReportStatus(956, {}, 0, 0);
            return false;
        }
        UserID = login->userName;
        Password = login->password;
    }

    const QString fileName = QFileInfo(fs(target)).fileName();
    options.waiting = whileWaiting(*this);
    for (;;) {
        if (!ftp) {
            options.user = UserID;
            options.password = Password;
        }
        bool cancel = false;
        options.progress = [&](qint64 received, qint64 total) {
            if (m_prompts)
                m_prompts->processEvents();
            ReportFileProgress(fileName, received, total < 0 ? 0 : total);
            cancel = FCancelled;
            CheckProgressCancel(cancel);
            return !cancel;
        };

        FileSink sink(fs(target));
        if (!m_expectedSha256.isEmpty())
            sink.setExpectedSha256(m_expectedSha256);
        const FetchResult result = fetchUrl(fetchAddress, sink, options);
        FCancelled = cancel || result.error == FetchError::Cancelled;
        if (ftp && result.ftpStartFolderFailed && !m_ftpFolderFailed) {
            m_ftpFolderFailed = true;
            ReportStatus(975, options.ftpStartFolder, 3, 8);
        }

        if (!ftp && result.error == FetchError::HttpStatus && result.status == 401 && Authenticate == waAuto) {
            sink.discard();
            const auto login =
                m_prompts ? m_prompts->askLogin(QStringLiteral("Connect to ") + URLToDomain(url)) : std::nullopt;
            if (!login) {
                ReportStatus(956, {}, 0, 0);
                return false;
            }
            UserID = login->userName;
            Password = login->password;
            continue;
        }

        if (!result.ok()) {
            if (!sink.discard())
                AddToLog(QStringLiteral("Unable to delete file ") + sink.tempPath());
            switch (result.error) {
            case FetchError::Cancelled:
                break;
            case FetchError::HttpStatus:
                ReportStatus(916, QString::number(result.status), 6, int(result.status));
                break;
            case FetchError::ShortBody:
            case FetchError::OverlongBody:
                ReportStatus(908, {}, 20, 10);
                break;
            case FetchError::BadUrl:
            case FetchError::UnsupportedScheme:
            case FetchError::Connect:
            case FetchError::Certificate:
            case FetchError::Login:
            case FetchError::NotFound:
            case FetchError::Redirect:
                m_lastError = result.errorText;
                m_lastErrorCode = int(result.error);
                Error();
                ReportStatus(917, url, 2, 1);
                break;
            default:
                m_lastError = result.errorText;
                m_lastErrorCode = int(result.error);
                Error();
                break;
            }
            return false;
        }
        if (result.received == 0) {
            // Nothing arrived: a download without data is no download.
            sink.discard();
            return false;
        }
        if (!sink.commit()) {
            switch (sink.failure()) {
            case FileSink::Failure::Digest:
                break;
            case FileSink::Failure::Replace:
                reportReplaceFailure(sink.tempPath(), target);
                break;
            default:
                m_lastError = sink.errorString();
                m_lastErrorCode = int(FetchError::Sink);
                Error();
                break;
            }
            return false;
        }
        CustomProcess(target);
        return true;
    }
}

bool TWebUpdate::copyUpdateFile(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(fs(source));
    const QFileInfo targetInfo(fs(target));
    if (sourceInfo.absoluteFilePath() == targetInfo.absoluteFilePath()) {
        ReportStatus(912, source, 10, 3);
        return false;
    }
    QFile in(fs(source));
    if (!sourceInfo.isFile() || !in.open(QIODevice::ReadOnly)) {
        ReportStatus(913, source, 2, 1);
        return false;
    }
    const qint64 size = in.size();
    if (size <= 0) {
        ReportStatus(914, source, 10, 2);
        return false;
    }
    StagedFile out(fs(target));
    if (!out.open()) {
        ReportStatus(973, out.tempPath() + QStringLiteral(" to ") + target, 19, 7);
        AddToLog(QStringLiteral("Unable to rename file ") + out.tempPath() + QStringLiteral(" to ") + target);
        return false;
    }
    QByteArray block(32768, Qt::Uninitialized);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 done = 0;
    bool cancel = false;
    bool failed = false;
    const QString fileName = targetInfo.fileName();
    while (done < size) {
        const qint64 n = in.read(block.data(), block.size());
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        if (!out.write(block.constData(), n)) {
            failed = true;
            break;
        }
        digest.addData(QByteArrayView(block.constData(), n));
        done += n;
        if (m_prompts)
            m_prompts->processEvents();
        ReportFileProgress(fileName, done, size);
        cancel = FCancelled;
        CheckProgressCancel(cancel);
        if (cancel)
            break;
    }
    FCancelled = cancel;
    const bool digestDiffers =
        !m_expectedSha256.isEmpty() && QString::fromLatin1(digest.result().toHex()) != m_expectedSha256.toLower();
    if (cancel || failed || done != size || digestDiffers) {
        if (!out.discard())
            AddToLog(QStringLiteral("Unable to delete file ") + out.tempPath());
        return false;
    }
    if (!out.commit()) {
        ReportStatus(972, target, 19, 6);
        AddToLog(QStringLiteral("Unable to delete file ") + target);
        return false;
    }
    return true;
}

void TWebUpdate::reportReplaceFailure(const QString &temp, const QString &target)
{
    if (QFileInfo::exists(fs(target))) {
        ReportStatus(972, target, 19, 6);
        AddToLog(QStringLiteral("Unable to delete file ") + target);
    } else {
        ReportStatus(973, temp + QStringLiteral(" to ") + target, 19, 7);
        AddToLog(QStringLiteral("Unable to rename file ") + temp + QStringLiteral(" to ") + target);
    }
}

bool TWebUpdate::placeDownload(const QString &download, const QString &target)
{
    // A target folder that is the download folder holds the file already.
    const auto downloaded = fileIdentity(fs(download));
    if (downloaded && fileIdentity(fs(target)) == downloaded)
        return true;
    if (moveFileOver(fs(target), fs(download)))
        return true;
    reportReplaceFailure(download, target);
    if (!QFile::remove(fs(download)))
        AddToLog(QStringLiteral("Unable to delete file ") + download);
    return false;
}

void TWebUpdate::CustomProcess(const QString &fileName)
{
    if (OnFileDownloaded)
        OnFileDownloaded(fileName);
}

int TWebUpdate::ExtractCabinet(const QString &cabinet, const QString &targetDir)
{
    const ArchiveResult result = extractCabinet(fs(cabinet), fs(targetDir));
    return result.ok ? 0 : -1;
}

QString TWebUpdate::ExpandCompressedFile(const QString &file)
{
    if (detectArchiveFormat(fs(file)) != ArchiveFormat::Szdd)
        return file;
    const ArchiveResult result = expandSzdd(fs(file));
    QFile::remove(fs(file));
    if (!result.ok || result.written.isEmpty())
        return file;
    return result.written.first();
}

// ---------------------------------------------------------------------------------------------
// Control file

QString TWebUpdate::GetControlFileURL()
{
    const QString remembered = URLGet();
    return ExpandPrefixes(remembered.isEmpty() ? URL : remembered);
}

int TWebUpdate::GetControlFile()
{
    FCancelled = false;
    m_controlRead = false;
    m_control = ControlFile();
    const QString url = GetControlFileURL();
    const QString name = url.isEmpty() ? QString() : URLtoFile(url);
    const QString folder = WinTempDir();
    if (url.isEmpty() || !URLGetFile(url, false, folder)) {
        ReportStatus(925, {}, 2, 0);
        return 4;
    }
    ReportStatus(926, {}, 3, 0);
    FControlFileName = folder + name;
    m_controlFileId = fileIdentity(fs(FControlFileName));
    const QFileInfo info(fs(FControlFileName));
    if (info.size() <= maxControlFileSize)
        m_control = ControlFile::read(ProfileFile::fromFile(FControlFileName), LanguageID);
    m_controlRead = true;

    int result = 0;
    if (SignatureCheck && m_control.update.signature != Signature) {
        ReportStatus(927, {}, 11, 4);
        result = 5;
    }
    const ControlFile::Application &app = m_control.application;
    FAppClose = app.appUpdate;
    FAppName = ExpandPrefixes(app.appName);
    FAppParam = app.appParam;
    if (FAppName.isEmpty())
        FAppClose = false;
    if (OnSetAppParams)
        OnSetAppParams(FAppParam);
    if (FAppParam.isEmpty())
        FAppParam = QStringLiteral(" ");
    FAppComps = ExpandPrefixes(app.appComps);
    FSilentRestart = app.silentRestart;
    return result;
}

bool TWebUpdate::FileNeedsUpdate(QString &newVersion, QString &localFile, int newSize, int newChecksum)
{
    if (newVersion.isEmpty() && newSize == 0 && newChecksum == -1)
        return true;
    if (VersionCheck == vcUpdateOnly ? localFile.isEmpty() : !QFileInfo::exists(fs(localFile)))
        return true;

    if (newChecksum != -1) {
        const qint32 c = UseCRC32 ? FileCRC32(localFile) : FileChecksum(localFile);
        ReportStatus(944,
                     QStringLiteral("Checksum compare of ") + localFile + QLatin1Char(':') + QString::number(c)
                         + QLatin1Char(':') + QString::number(newChecksum),
                     3, 0);
        return c != 0 && c != newChecksum;
    }
    if (newSize <= 0) {
        const FileVersion local = GetFileVersion(localFile);
        const FileVersion fresh = ParseVersion(newVersion);
        ReportStatus(944,
                     QStringLiteral("Version compare of ") + localFile + QLatin1Char(':') + FormatVersion(local)
                         + QStringLiteral(" with ") + newVersion + QLatin1Char(':') + FormatVersion(fresh),
                     3, 0);
        if (fresh.present() && (local.present() || VersionCheck == vcAlways)) {
            newVersion = FormatVersion(fresh);
            localFile = FormatVersion(local);
            return fresh.newerThan(local);
        }
        return false;
    }
    const qint64 s = FileSizeOf(localFile);
    return s != newSize && (s > 0 || VersionCheck == vcAlways);
}

int TWebUpdate::DoVersionCheck()
{
    int result = 7;
    const ControlFile::Update &u = m_control.update;
    FUpdateDescription = u.descr;
    if (!u.date.isEmpty()) {
        ReportStatus(928, {}, 3, 0);
        FNewVersionDate = ParseUpdateDate(u.date, u.time);
        FLocalFileDateCheck = ExpandPrefixes(u.localVersion);
        FCurVersionDate = UpdateDateGet();
        if (FCurVersionDate >= FNewVersionDate) {
            ReportStatus(930, {}, 4, 0);
            result = 7;
        } else {
            ReportStatus(929, QLocale::system().toString(FNewVersionDate.date(), QLocale::ShortFormat), 5, 0);
            result = 6;
        }
    }
    if (!u.unconditional.isEmpty() && result == 7)
        result = 8;
    if (result == 7) {
        QString newVersion = u.newVersion;
        QString localVersion = ExpandPrefixes(u.localVersion);
        const int newSize = u.newSize;
        const int newChecksum = u.newChecksum;
        if ((!newVersion.isEmpty() || newSize > 0 || newChecksum != -1) && !localVersion.isEmpty()) {
            if (newChecksum != -1) {
                result = 10;
                ReportStatus(931, {}, 3, 0);
            } else if (newSize < 1) {
                result = 11;
                ReportStatus(933, {}, 3, 0);
            } else {
                result = 9;
                ReportStatus(932, {}, 3, 0);
            }
            if (FileNeedsUpdate(newVersion, localVersion, newSize, newChecksum)) {
                ReportStatus(929, newVersion, 5, 0);
            } else {
                ReportStatus(930, {}, 4, 0);
                result = 7;
            }
        }
        FNewVersionInfo = newVersion;
        FCurVersionInfo = localVersion;
    }
    if (OnCustomValidate) {
        bool allow = result != 7;
        OnCustomValidate(m_control.custom.validateMsg, m_control.custom.validateParam, allow);
        result = allow ? 12 : 7;
    }
    return result;
}

int TWebUpdate::GetFileDetails()
{
    FFileList = TFileList();
    const int count = m_control.fileCount;
    if (count > 0) {
        ReportStatus(943, {}, 3, 0);
        for (TFileDescription d : m_control.files) {
            d.URL = ExpandPrefixes(d.URL);
            d.LocalVersion = ExpandPrefixes(d.LocalVersion);
            d.TargetDir = withTrailingBackslash(ExpandPrefixes(d.TargetDir));
            FFileList.items.append(d);
        }
    }
    return count;
}

int TWebUpdate::ProcessFileDetails()
{
    QList<TFileDescription> &items = FFileList.items;
    for (qsizetype i = 0; i < items.size();) {
        const TFileDescription &d = items[i];
        ReportStatus(971,
                     d.URL + QLatin1Char('[') + d.LocalVersion + QStringLiteral(",nv=") + d.NewVersion
                         + QStringLiteral(",nd=") + d.NewDate + QStringLiteral(",ns=") + QString::number(d.NewSize)
                         + QStringLiteral(",nc=") + QString::number(d.NewCheckSum) + QLatin1Char(']'),
                     0, 0);
        bool keep = true;
        if (!d.LocalVersion.isEmpty() && !d.NewDate.isEmpty()) {
            const QDateTime date = ParseUpdateDate(d.NewDate, d.NewTime);
            const QFileInfo local(fs(d.LocalVersion));
            keep = !(local.exists() && local.lastModified() >= date);
        } else {
            QString newVersion = d.NewVersion;
            QString localVersion = d.LocalVersion;
            if (!FileNeedsUpdate(newVersion, localVersion, d.NewSize, d.NewCheckSum)) {
                ReportStatus(930, {}, 0, 0);
                keep = false;
            } else if (OnFileVersionCheck && !d.NewCustomVer.isEmpty()) {
                bool isNew = true;
                OnFileVersionCheck(d.NewCustomVer, localVersion, isNew);
                keep = isNew;
            }
        }
        if (keep)
            ++i;
        else
            items.removeAt(i);
    }
    if (OnGetFileList) {
        QStringList list;
        for (const TFileDescription &d : items)
            list.append(d.Description);
        OnGetFileList(list);
        QList<TFileDescription> kept;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const bool emptied = i < list.size() && list[i].isEmpty();
            if (!emptied || items[i].Mandatory)
                kept.append(items[i]);
        }
        items = kept;
    }
    return items.isEmpty() ? -1 : 0;
}

QStringList TWebUpdate::splitParameters(const QString &parameters)
{
    return QProcess::splitCommand(parameters);
}

bool TWebUpdate::StartProgram(const QString &program, const QString &parameters)
{
    return QProcess::startDetached(fs(program), splitParameters(parameters));
}

bool TWebUpdate::OpenDocument(const QString &target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

void TWebUpdate::DoSetAppParamBefore(QString &params)
{
    if (OnSetAppParamBefore)
        OnSetAppParamBefore(params);
}

void TWebUpdate::DoSetAppParamAfter(QString &params)
{
    if (OnSetAppParamAfter)
        OnSetAppParamAfter(params);
}

void TWebUpdate::ShowHTMLDialog(const QString &url)
{
    if (m_prompts)
        m_prompts->showHtmlDialog(url);
}

int TWebUpdate::HandleActions()
{
    const ControlFile::Action &a = m_control.action;
    int result = 0;
    if (!a.msg.isEmpty()) {
        ReportStatus(934, {}, 3, 0);
        if (m_prompts)
            m_prompts->showMessage(a.msg, UpdatePrompts::BoxKind::Information);
    }
    const QString html = ExpandPrefixes(a.htmlDlg);
    if (!html.isEmpty()) {
        ReportStatus(935, {}, 7, 0);
        ShowHTMLDialog(html);
    }
    const QString runBefore = ExpandPrefixes(a.runBefore);
    QString params = a.runBeforeParam;
    DoSetAppParamBefore(params);
    if (!runBefore.isEmpty())
        StartProgram(runBefore, params);
    if (OnCustomProcess)
        OnCustomProcess(m_control.custom.processMsg, m_control.custom.processParam);
    const QString showUrl = ExpandPrefixes(a.showUrl);
    if (!showUrl.isEmpty()) {
        ReportStatus(942, {}, 3, 0);
        OpenDocument(MakeProxyUrl(showUrl, ProxyUserID, ProxyPassword));
    }
    if (!a.query.isEmpty()) {
        ReportStatus(936, {}, 3, 0);
        const bool yes = m_prompts && m_prompts->askYesNo(a.query, UpdatePrompts::BoxKind::Information);
        if (!yes) {
            FAppClose = false;
            result = -1;
        }
    }
    if (FCancelled)
        return -1;
    return result;
}

int TWebUpdate::UpdateActions()
{
    if (FCancelled)
        return -1;
    if (PostUpdateInfo.Enabled) {
        bool allow = true;
        if (OnBeforePost)
            OnBeforePost(allow);
        if (allow) {
            postUpdateInfo();
            bool allowResult = true;
            if (OnProcessPostResult)
                OnProcessPostResult(allowResult);
            if (!allowResult)
                return -1;
        } else {
            return -1;
        }
    }
    if (FSaveUpdate)
        UpdateDatePut(FNewVersionDate);
    const QString updateUrl = m_control.action.updateUrl;
    if (!updateUrl.isEmpty()) {
        ReportStatus(941, {}, 3, 0);
        URLPut(updateUrl);
    }
    if (ApplyPatch && Utility) {
        // No patch utility is carried, so there is nothing to write out.
        ExtractPatcher();
    }
    const QString runAfter = ExpandPrefixes(m_control.action.runAfter);
    QString params = m_control.action.runAfterParam;
    DoSetAppParamAfter(params);
    if (!runAfter.isEmpty())
        StartProgram(runAfter, params);
    ReportStatus(948, {}, 3, 0);
    return 0;
}

void TWebUpdate::postUpdateInfo()
{
    PostUpdateInfo.FPostResult.clear();
    if (PostUpdateInfo.Server.isEmpty() || PostUpdateInfo.Action.isEmpty())
        return;
    QString action = PostUpdateInfo.Action;
    if (!action.startsWith(QLatin1Char('/')))
        action.prepend(QLatin1Char('/'));
    FetchOptions options;
    options.userAgent = Agent;
    options.proxy = Proxy;
    options.verifyCertificates = CertCheck == ccEnable;
    options.connectTimeoutMs = TimeOut;
    options.receiveTimeoutMs = ReceiveTimeOut;
    options.postBody = PostUpdateInfo.Data;
    options.waiting = whileWaiting(*this);
    MemorySink reply;
    const FetchResult result =
        fetchUrl(QStringLiteral("http://") + PostUpdateInfo.Server
                     + (PostUpdateInfo.Server.contains(QLatin1Char(':')) ? QString() : QStringLiteral(":80")) + action,
                 reply, options);
    if (result.error == FetchError::Connect || result.error == FetchError::BadUrl) {
        ReportStatus(951, {}, 16, 5);
        return;
    }
    if (!result.ok() && result.received == 0) {
        ReportStatus(952, {}, 17, 5);
        return;
    }
    PostUpdateInfo.FPostResult = reply.data();
}

bool TWebUpdate::ExtractPatcher()
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// What's new and licence

std::optional<QByteArray> TWebUpdate::downloadText(const QString &url)
{
    if (url.isEmpty())
        return std::nullopt;
    const QString folder = WinTempDir();
    const QString name = URLtoFile(url);
    if (!URLGetFile(url, false, folder))
        return std::nullopt;
    const QString path = fs(folder + name);
    QFile file(path);
    std::optional<QByteArray> text;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxControlFileSize)
        text = file.readAll();
    file.close();
    QFile::remove(path);
    return text;
}

std::optional<QByteArray> TWebUpdate::GetWhatsNewStream()
{
    QString url = m_control.dialogs.whatsNewFile;
    if (url.isEmpty())
        return std::nullopt;
    if (OnBeforeFileDownload)
        OnBeforeFileDownload(0, TFileDescription(), url);
    ReportStatus(937, {}, 12, 0);
    return downloadText(url);
}

std::optional<QStringList> TWebUpdate::GetWhatsNew()
{
    return optionalLines(GetWhatsNewStream());
}

std::optional<QByteArray> TWebUpdate::GetEULAStream()
{
    const QString url = m_control.dialogs.eulaFile;
    if (url.isEmpty())
        return std::nullopt;
    ReportStatus(939, {}, 13, 0);
    return downloadText(url);
}

std::optional<QStringList> TWebUpdate::GetEULA()
{
    return optionalLines(GetEULAStream());
}

int TWebUpdate::ShowWhatsNewDialog(const QByteArray &stream)
{
    const bool rtf = isRtf(stream);
    if (OnDownloadedWhatsNew && !rtf) {
        int res = 1;
        OnDownloadedWhatsNew(textLines(stream), res);
        return res == 1 ? 0 : -1;
    }
    UpdatePrompts::WhatsNewDialog dialog;
    dialog.text = stream;
    dialog.rtf = rtf;
    dialog.caption = m_control.dialogs.whatsNewCaption;
    dialog.okButton = m_control.dialogs.whatsNewOk;
    dialog.cancelButton = m_control.dialogs.whatsNewCancel;
    if (m_prompts && m_prompts->showWhatsNew(dialog))
        return 0;
    ReportStatus(938, {}, 14, 0);
    return -1;
}

int TWebUpdate::ShowEULADialog(const QByteArray &stream)
{
    const bool rtf = isRtf(stream);
    if (OnDownloadedEULA) {
        int res = 0;
        OnDownloadedEULA(textLines(stream), res);
        if (res != 1)
            return -1;
        if (rtf)
            return 0;
    }
    UpdatePrompts::LicenceDialog dialog;
    dialog.text = stream;
    dialog.rtf = rtf;
    dialog.caption = m_control.dialogs.eulaCaption;
    dialog.okButton = m_control.dialogs.eulaOk;
    dialog.acceptButton = m_control.dialogs.eulaAccept;
    dialog.notAcceptButton = m_control.dialogs.eulaNotAccept;
    return m_prompts && m_prompts->showLicence(dialog) ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// File updates

bool TWebUpdate::runUtility(const QString &program, const QStringList &arguments)
{
    ReportStatus(18, {}, 18, 0);
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int TWebUpdate::GetFileUpdates()
{
    int result = 0;
    TWebUpdateUpdate mode = UpdateUpdate;
    QList<TFileDescription> &items = FFileList.items;
    for (int i = 0; i < items.size(); ++i) {
        const TFileDescription &d = items[i];
        const QString promptName = URLtoFile(d.URL);
        if (mode == wuuPromptAll) {
            if (!m_prompts
                || !m_prompts->askYesNo(updateMessageText(909) + promptName, UpdatePrompts::BoxKind::Confirmation))
                continue;
        } else if (mode == wuuPromptOnce) {
            if (!m_prompts || !m_prompts->askYesNo(updateMessageText(910), UpdatePrompts::BoxKind::Confirmation))
                break;
            mode = wuuSilent;
        }

        FFileList.FActiveItem = i;
        QString url = d.URL;
        if (OnBeforeFileDownload)
            OnBeforeFileDownload(i + 1, d, url);

        // The target folder is the control file's to choose, anywhere (it could name any folder
        // outright); only the names of the files put there are held to that folder.
        if (!d.TargetDir.isEmpty() && !QFileInfo(fs(d.TargetDir)).isDir())
            QDir().mkpath(fs(d.TargetDir));
        const QString downloadFolder = UseWinTempDir ? WinTempDir() : d.TargetDir;
        if (m_prompts && ShowDownloadProgress && m_progressOpen)
            m_prompts->updateProgress(updateMessageText(978),
                                      formatUpdateMessage(977, URLtoFile(url)), 0, 0);
        m_expectedSha256 = d.Sha256;
        bool ok = (m_expectedSha256.isEmpty() || isSha256Text(m_expectedSha256)) &&
                  URLGetFile(url, false, downloadFolder);
        m_expectedSha256.clear();
        const QString name = URLtoFile(url);
        if (ok && !FAppComps.isEmpty() && FAppComps.toUpper().contains(name.toUpper())) {
            FAppCompsIncluded = true;
            ReportStatus(962, name, 0, 0);
            continue;
        }
        if (ok)
            ok = placeFile(d, name, downloadFolder);
        if (!ok) {
            result = -1;
            ReportStatus(946, url, 2, 9);
            FAppClose = false;
        }
    }
    return result;
}

bool TWebUpdate::placeFile(const TFileDescription &d, const QString &name,
                           const QString &downloadFolder)
{
    const QString ext = upperExtension(name);
    QString current = withTrailingBackslash(downloadFolder) + name;
    if (ext != QLatin1String(".CAB") && ext != QLatin1String(".PAT") && UseWinTempDir &&
        !d.TargetDir.isEmpty()) {
        const QString target = d.TargetDir + name;
        if (!placeDownload(current, target))
            return false;
        current = target;
    }
    if (ext != QLatin1String(".CAB") && ExtractCAB && d.Compressed) {
        if (current.startsWith(withTrailingBackslash(downloadFolder)) && d.TargetDir.isEmpty()) {
            // Without a target folder the file is expanded in the current folder.
            const QString here = QDir::current().filePath(name);
            if (!placeDownload(current, here))
                return false;
            current = here;
        }
        if (detectArchiveFormat(fs(current)) == ArchiveFormat::Szdd) {
            const ArchiveResult expanded = expandSzdd(fs(current));
            if (!expanded.ok) {
                const QString folder = QFileInfo(fs(current)).absolutePath() + QLatin1Char('/');
                const std::optional<char> stored = szddStoredChar(fs(current));
                const std::optional<QString> plain =
                    stored ? szddExpandedName(name, *stored) : std::nullopt;
                if (!expanded.refused.isEmpty()) {
                    // A stored name that leaves the folder is never a file to delete there.
                    const QString refused = folder + expanded.refused.first();
                    ReportStatus(973, current + QStringLiteral(" to ") + refused, 19, 7);
                    AddToLog(QStringLiteral("Unable to rename file ") + current +
                             QStringLiteral(" to ") + refused);
                } else {
                    reportReplaceFailure(current, folder + plain.value_or(name));
                }
                AddToLog(QStringLiteral("Unable to expand file ") + current +
                         QStringLiteral(" : ") + expanded.error);
                if (!KeepIntermediateFiles)
                    QFile::remove(fs(current));
                return false;
            }
            if (!KeepIntermediateFiles)
                QFile::remove(fs(current));
        }
    }
    if (ext == QLatin1String(".CAB") && ExtractCAB && d.Compressed) {
        const QString cabinet = withTrailingBackslash(downloadFolder) + name;
        if (ExtractCabinet(cabinet, d.TargetDir) != 0)
            ReportStatus(947, cabinet, 8, 0);
        else if (!KeepIntermediateFiles)
            QFile::remove(fs(cabinet));
    }
    if (ext == QLatin1String(".PAT") && ApplyPatch && !d.LocalVersion.isEmpty()) {
        if (Utility && !QFileInfo::exists(QStringLiteral("patcher.exe")))
            ExtractPatcher();
        QStringList arguments;
        if (Logging)
            arguments << QStringLiteral("-v");
        arguments << name << d.LocalVersion;
        runUtility(QDir::current().filePath(QStringLiteral("patcher.exe")), arguments);
        if (!KeepIntermediateFiles)
            QFile::remove(fs(d.TargetDir + name));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole runs

bool TWebUpdate::GetAppNeedsRestart() const
{
    return FAppClose && !FCancelled && FAppCompsIncluded;
}

bool TWebUpdate::NewVersionAvailable(bool InitPath)
{
    if (InitPath)
        QDir::setCurrent(fs(m_folders.app));
    FCancelled = false;
    if (StartConnection() != 0)
        return false;
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    bool answer = false;
    if (hasConnection() && GetControlFile() == 0) {
        const int r = DoVersionCheck();
        if (r == 8) {
            if (GetFileDetails() > 0)
                answer = ProcessFileDetails() == 0;
        } else {
            answer = r != 7;
        }
        if (answer && OnDownloadedWhatsNew) {
            if (const auto lines = GetWhatsNew()) {
                int res = 1;
                OnDownloadedWhatsNew(*lines, res);
            }
        }
    }
    StopConnection();
    return answer;
}

std::optional<QStringList> TWebUpdate::NewWhatsNew(bool ShowDialog)
{
    FCancelled = false;
    if (StartConnection() != 0)
        return std::nullopt;
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    std::optional<QStringList> result;
    if (hasConnection() && GetControlFile() == 0 && DoVersionCheck() != 7) {
        if (const auto stream = GetWhatsNewStream()) {
            if (!stream->isEmpty() && !isRtf(*stream)) {
                QStringList lines = textLines(*stream);
                if (!ShowDialog && OnDownloadedWhatsNew) {
                    int res = 1;
                    OnDownloadedWhatsNew(lines, res);
                }
                result = lines;
            }
            if (ShowDialog)
                ShowWhatsNewDialog(*stream);
        }
    }
    StopConnection();
    return result;
}

QString TWebUpdate::GetOSVersion() const
{
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    if (parts.size() < 2)
        return QSysInfo::kernelVersion();
    QString minor = parts[1];
    while (!minor.isEmpty() && !minor.back().isDigit())
        minor.chop(1);
    return parts[0] + QLatin1Char('.') + minor;
}

QString TWebUpdate::GetIEVersion() const
{
    RegistryStore store(m_machineRegistry);
    const RegistryData data = store.load();
    if (const RegistryData::Key *key = data.key(QStringLiteral("Software\\Microsoft\\Internet Explorer\\Version Vector"))) {
        if (const RegistryValue *value = RegistryData::value(*key, QStringLiteral("IE")))
            return value->text;
    }
    return QStringLiteral("(not found)");
}

QString TWebUpdate::GetIDE() const
{
#if defined(__clang__)
    return QStringLiteral("CL%1").arg(__clang_major__);
#elif defined(__GNUC__)
    return QStringLiteral("GC%1").arg(__GNUC__);
#else
    return QStringLiteral("CC");
#endif
}

QString TWebUpdate::GetInstalledIDEs() const
{
    // The compilers a developer of this program may have installed, oldest first.
    static const struct {
        const char *code;
        const char *program;
    } table[] = {
        {"GC9", "g++-9"},     {"GC10", "g++-10"},   {"GC11", "g++-11"},   {"GC12", "g++-12"},
        {"GC13", "g++-13"},   {"GC14", "g++-14"},   {"CL13", "clang++-13"}, {"CL14", "clang++-14"},
        {"CL15", "clang++-15"}, {"CL16", "clang++-16"}, {"CL17", "clang++-17"},
    };
    QString result;
    for (const auto &entry : table) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(entry.program)).isEmpty())
            result += QLatin1String(entry.code);
    }
    return result;
}

bool TWebUpdate::DoUpdate(bool InitPath)
{
    FCancelled = false;
    if (InitPath)
        QDir::setCurrent(fs(m_folders.app));
    ReportStatus(968, FThreaded ? QStringLiteral("Threaded update") : QStringLiteral("Non threaded update"), 0, 0);
    ReportStatus(966, GetOSVersion(), 0, 0);
    ReportStatus(967, GetIEVersion(), 0, 0);
    ReportStatus(969, GetIDE(), 0, 0);
    ReportStatus(970, GetInstalledIDEs(), 0, 0);
    FAppCompsIncluded = false;
    FFTPDirSet = false;
    FControlFileName.clear();
    ReportStatus(963, GetVersion(), 0, 0);

    if (StartConnection() != 0)
        return false;
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    bool succeeded = false;
    if (hasConnection() && GetControlFile() == 0) {
        const bool wanted = ForceUpdate || DoVersionCheck() != 7;
        if (wanted && HandleActions() == 0) {
            int dialogs = 0;
            if (const auto whatsNew = GetWhatsNewStream())
                dialogs = ShowWhatsNewDialog(*whatsNew);
            if (dialogs == 0) {
                if (const auto eula = GetEULAStream())
                    dialogs = ShowEULADialog(*eula);
            }
            if (dialogs == 0 && GetFileDetails() > 0 && ProcessFileDetails() == 0) {
                if (ShowDownloadProgress && m_prompts) {
                    m_prompts->openProgress();
                    m_progressOpen = true;
                }
                bool failed = GetFileUpdates() != 0;
                if (m_progressOpen) {
                    m_prompts->closeProgress();
                    m_progressOpen = false;
                }
                failed = UpdateActions() != 0 || failed;
                StopConnection();
                if (!failed && !FCancelled) {
                    succeeded = true;
                    if (OnSuccess)
                        OnSuccess();
                }
                if (GetAppNeedsRestart() && !FThreaded)
                    DoRestart();
                return succeeded;
            }
        }
        FAppClose = false;
    } else {
        FAppClose = false;
    }
    StopConnection();
    return succeeded;
}

void TWebUpdate::DoThreadUpdate(bool InitPath)
{
    FThreaded = true;
    QThread *thread = QThread::create([this, InitPath] { DoUpdate(InitPath); });
    connect(thread, &QThread::finished, this, [this] {
        if (OnThreadUpdateDone)
            OnThreadUpdateDone();
        FThreaded = false;
        ReportStatus(960, {}, 0, 0);
        if (GetAppNeedsRestart()) {
            ReportStatus(961, {}, 0, 0);
            DoRestart();
        }
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// ---------------------------------------------------------------------------------------------
// Restart

QString TWebUpdate::ExtractUpdater()
{
    // The build packs the updater into the program as the resource "UPD".
    QFile resource(QStringLiteral(":/UPD"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QString packed = WinTempDir() + QStringLiteral("wusetup.ex_");
    if (!replaceFileContents(fs(packed), resource.readAll()))
        return {};
    const QString updater = fs(ExpandCompressedFile(packed));
    if (QFileInfo(updater).fileName() != QLatin1String("wusetup.exe"))
        return {};
    QFile program(updater);
    if (!program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return updater;
}

bool TWebUpdate::LaunchUpdater(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(fs(program), arguments, QDir::currentPath());
}

void TWebUpdate::TerminateApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A program with windows ends as closing them does, so each saves what it keeps; the update
    // code itself knows no widget, hence the call by name.
    if (app->metaObject()->indexOfMethod("closeAllWindows()") >= 0)
        QMetaObject::invokeMethod(app, "closeAllWindows", Qt::QueuedConnection);
    else
        QCoreApplication::quit();
}

void TWebUpdate::DoRestart()
{
    ReportStatus(959, QDir::currentPath(), 0, 0);
    bool cancel = false;
    CheckProgressCancel(cancel);
    if (cancel)
        return;
    bool allow = true;
    if (OnAppRestart)
        OnAppRestart(allow);
    else if (!FSilentRestart)
        allow = m_prompts && m_prompts->askYesNo(updateMessageText(911), UpdatePrompts::BoxKind::Confirmation);
    if (!allow)
        return;

    const QString updater = ExtractUpdater();

    // The hand-over file tells the updater where to log.
    const QString handOver = QDir(fs(documentsFolder())).filePath(QStringLiteral("WUPDATE.INI"));
    // With a byte-order mark, so that a name beyond Windows-1252 reaches the updater intact.
    replaceFileContents(handOver, "\xEF\xBB\xBF[CONFIG]\r\nLOGFILENAME=" + LogFileName().toUtf8() + "\r\n");

    UpdaterCall call;
    call.processId = QCoreApplication::applicationPid();
    call.logging = Logging;
    if (AutoRestart)
        call.program = fs(FAppName);
    call.parameter = FAppParam;
    call.downloadFolder = fs(UseWinTempDir ? WinTempDir() : TempDirectory);
    call.components = FAppComps;
    const QString commandLine = updaterCommandLine(call, QDir::currentPath());
    // Started without a shell: the list is what the updater would parse from the text.
    const QStringList arguments = splitCommandLine(commandLine);
    ReportStatus(958, commandLine, 0, 0);
    if (!updater.isEmpty())
        LaunchUpdater(updater, arguments);

    if (OnAppDoClose)
        OnAppDoClose();
    else
        TerminateApplication();
}
