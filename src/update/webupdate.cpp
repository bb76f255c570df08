/*
 * Holds the update component's settings, its URL and path helpers, its status reporting and the
 * whole runs that chain the steps. A run resets FCancelled, asks StartConnection for a connection,
 * connects over FTP when that is the type, reads the control file and checks the version.
 * NewVersionAvailable and NewWhatsNew stop there with an answer, while DoUpdate goes on through
 * actions, dialogs, file details, downloads and update actions. Once a connection is ready, each
 * run ends with StopConnection. ReportStatus formats every message once, logs it when Logging is
 * on and passes it to OnStatus.
 */
#include "webupdate.h"

#include "packagemanager.h"
#include "registrystore.h"
#include "updatedate.h"
#include "updatelog.h"
#include "updatemessages.h"
#include "updateprompts.h"
#include "updatetrustsettings.h"
#include "webupdatesupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

// The component's settings, its reports and the whole runs that sequence the steps. The steps
// live beside it: the connection in webupdateconnection.cpp, the control file and version
// decisions in webupdatecheck.cpp, downloads and placement in webupdatedownload.cpp, the hand-over
// to the updater in webupdaterestart.cpp.

using namespace WebUpdateSupport;

namespace {

// The update server of Orvex; ORVEX_UPDATE_URL points a mirror (or a test) elsewhere.
const char defaultUpdateUrl[] = "http://www.tarnwell.example/DT/Orvex/Orvex_UPDATE/Orvex.INF";

} // namespace

// The machine store lies in the same folder as the user store and is named machine.reg;
// setRegistryFiles can replace both.
TWebUpdate::TWebUpdate(QObject *parent) : QObject(parent)
{
    m_folders = SpecialFolders::system();
    m_userRegistry = RegistryStore::userStorePath();
    m_machineRegistry = QFileInfo(m_userRegistry).dir().filePath(QStringLiteral("machine.reg"));
}

TWebUpdate::~TWebUpdate() = default;

QString TWebUpdate::orvexUpdateUrl()
{
    // An empty variable counts as unset.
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
    // The result is ignored, so an address with an unknown scheme stays in URL as given.
    setControlFileUrl(orvexUpdateUrl());
    // The key set is rebuilt on each call so that keys from an earlier call do not pile up: first
    // the built-in keys, then those of the user settings file.
    m_publisherKeys = PublisherKeys();
    m_publisherKeys.addBuiltIn();
    m_publisherKeys.addSettingsValue(UpdateTrustSettings(m_userRegistry).publisherKeys());
}

bool TWebUpdate::setControlFileUrl(const QString &url)
{
    // Nothing of an earlier address stays, least of all its credentials.
    Host.clear();
    Port = 21;
    FTPDirectory.clear();
    UserID.clear();
    Password.clear();
    // Schemes are matched on a lowered copy, so any case is accepted, while URL keeps the original
    // spelling.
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

bool TWebUpdate::UpdatedByPackageManager() const
{
    return PackageManager::ownsProgramFolder(
        fs(m_folders.app), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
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
    // The message is formatted once, and the same text goes both to the log and to OnStatus.
    const QString text = formatUpdateMessage(messageNumber, arg);
    if (Logging)
        AddToLog(UpdateLog::formatLine(QDateTime::currentDateTime(), messageNumber, text,
                                       statusCode, errorCode));
    if (OnStatus)
        OnStatus(text, statusCode, errorCode);
}

void TWebUpdate::AddToLog(const QString &line) const
{
    UpdateLog::addToLog(line, documentsFolder());
}

QString TWebUpdate::documentsFolder() const
{
    // Without a documents folder, the log goes to the system temporary folder.
    return m_folders.doc.isEmpty() ? QDir::tempPath() : m_folders.doc;
}

QString TWebUpdate::ExpandPrefixes(const QString &text)
{
    QString path = text;
    // The callback may rewrite the path before the macros are expanded.
    if (OnConvertPrefix)
        OnConvertPrefix(path);
    // Each macro name is resolved through ConvertPrefix, which is virtual, so a subclass can
    // supply its own folders.
    return expandPrefixes(path, [this](const QString &name) { return ConvertPrefix(name); });
}

QString TWebUpdate::ConvertPrefix(const QString &name)
{
    // Works on a copy so that the stored folders keep their own tmp entry.
    SpecialFolders folders = m_folders;
    folders.tmp = WinTempDir();
    return convertPrefix(name, folders);
}

QString TWebUpdate::WinTempDir() const
{
    // With UseWinTempDir off, TempDirectory is used; its default "." means the current folder.
    if (!UseWinTempDir)
        return withTrailingBackslash(TempDirectory);
    return withTrailingBackslash(m_systemTemp.isEmpty() ? QDir::tempPath() : m_systemTemp);
}

QDateTime TWebUpdate::ParseUpdateDate(const QString &date, const QString &time) const
{
    return ::ParseUpdateDate(date, time, DateFormat, DateSeparator, TimeSeparator);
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
    // The callback receives the full original url and may replace the derived name.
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
    return QStringLiteral("http://") + user + QLatin1Char(':') + password + QLatin1Char('@') +
           url.mid(7);
}

// ---------------------------------------------------------------------------------------------
// Progress

void TWebUpdate::ReportFileProgress(const QString &file, qint64 pos, qint64 size)
{
    // The progress box is fed only while DoUpdate has it open; OnFileProgress is called in every
    // case.
    if (m_progressOpen && m_prompts)
        m_prompts->updateProgress(updateMessageText(UpdateMessage::DownloadingCaption),
                                  formatUpdateMessage(UpdateMessage::Downloading, file), pos, size);
    if (OnFileProgress)
        OnFileProgress(file, pos, size);
}

void TWebUpdate::CheckProgressCancel(bool &cancel)
{
    if (OnProgressCancel)
        OnProgressCancel(cancel);
    // Reported whenever the flag ends up set, whether it came in set or the callback set it.
    if (cancel)
        ReportStatus(UpdateMessage::ProcessCancelled, {}, UpdateStatus::Plain);
}

// ---------------------------------------------------------------------------------------------
// Whole runs

bool TWebUpdate::GetAppNeedsRestart() const
{
    // DoUpdate resets FAppCompsIncluded at its start and clears FAppClose when it stops before
    // downloading, so either of these ends the need to restart.
    return FAppClose && !FCancelled && FAppCompsIncluded;
}

bool TWebUpdate::NewVersionAvailable(bool InitPath)
{
    // Makes the program folder current, since relative paths such as TempDirectory "." are taken
    // against it.
    if (InitPath)
        QDir::setCurrent(fs(m_folders.app));
    FCancelled = false;
    if (StartConnection() != ConnectionReady)
        return false;
    // An FTP connect failure is reported through Error() without ending the run; hasConnection
    // then decides whether anything is fetched.
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    bool answer = false;
    if (hasConnection() && GetControlFile() == ControlFileRead) {
        const int r = DoVersionCheck();
        // An unconditional update counts as yes only once the file details have been read and
        // processed without error; any other kind of update found counts as yes at once.
        if (r == UnconditionalUpdate) {
            if (GetFileDetails() > 0)
                answer = ProcessFileDetails() == 0;
        } else {
            answer = r != NoUpdate;
        }
        // The what's-new lines go to the callback only after a yes; res is set to 1 and is not
        // read back.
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
    if (StartConnection() != ConnectionReady)
        return std::nullopt;
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    std::optional<QStringList> result;
    // Any kind of update counts here, unconditional included, and no file details are read.
    if (hasConnection() && GetControlFile() == ControlFileRead && DoVersionCheck() != NoUpdate) {
        if (const auto stream = GetWhatsNewStream()) {
            // Text that is empty or that isRtf accepts yields no lines, yet the dialog still gets
            // the raw stream when it is asked for.
            if (!stream->isEmpty() && !isRtf(*stream)) {
                QStringList lines = textLines(*stream);
                // The callback fires only when no dialog is shown, so the text is presented in one
                // way only.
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
    // Example: the kernel version 4.19-foo splits into 4 and 19-foo; the trailing non-digits are
    // chopped, giving 4.19. Further parts are dropped.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    // Without a dot, the kernel version is returned whole.
    if (parts.size() < 2)
        return QSysInfo::kernelVersion();
    QString minor = parts[1];
    while (!minor.isEmpty() && !minor.back().isDigit())
        minor.chop(1);
    return parts[0] + QLatin1Char('.') + minor;
}

QString TWebUpdate::GetIEVersion() const
{
    // Read from the machine settings file; a missing key or value gives "(not found)".
    RegistryStore store(m_machineRegistry);
    const RegistryData data = store.load();
    if (const RegistryData::Key *key =
            data.key(QStringLiteral("Software\\Microsoft\\Internet Explorer\\Version Vector"))) {
        if (const RegistryValue *value = RegistryData::value(*key, QStringLiteral("IE")))
            return value->text;
    }
    return QStringLiteral("(not found)");
}

QString TWebUpdate::GetIDE() const
{
#if defined(__clang__)
    // Clang is tested first because it also defines __GNUC__; with this order, clang 17 gives CL17
    // and GCC 13 gives GC13.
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
        {"GC9", "g++-9"},       {"GC10", "g++-10"},     {"GC11", "g++-11"},
        {"GC12", "g++-12"},     {"GC13", "g++-13"},     {"GC14", "g++-14"},
        {"CL13", "clang++-13"}, {"CL14", "clang++-14"}, {"CL15", "clang++-15"},
        {"CL16", "clang++-16"}, {"CL17", "clang++-17"},
    };
    QString result;
    // The codes are joined without separators in table order, for example GC12CL15 when g++-12 and
    // clang++-15 are found on PATH.
    for (const auto &entry : table) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(entry.program)).isEmpty())
            result += QLatin1String(entry.code);
    }
    return result;
}

bool TWebUpdate::DoUpdate(bool InitPath)
{
    // Reset first so that a cancel from an earlier run does not end this one.
    FCancelled = false;
    if (InitPath)
        QDir::setCurrent(fs(m_folders.app));
    ReportStatus(UpdateMessage::StartUpdate,
                 FThreaded ? QStringLiteral("Threaded update")
                           : QStringLiteral("Non threaded update"),
                 UpdateStatus::Plain);
    ReportStatus(UpdateMessage::OsVersion, GetOSVersion(), UpdateStatus::Plain);
    ReportStatus(UpdateMessage::IeVersion, GetIEVersion(), UpdateStatus::Plain);
    ReportStatus(UpdateMessage::Compiler, GetIDE(), UpdateStatus::Plain);
    ReportStatus(UpdateMessage::InstalledIdes, GetInstalledIDEs(), UpdateStatus::Plain);
    // Cleared before the steps that set them, so that values from an earlier run do not reach the
    // restart decision or the control-file name.
    FAppCompsIncluded = false;
    FFTPDirSet = false;
    FControlFileName.clear();
    ReportStatus(UpdateMessage::StartWithVersion, GetVersion(), UpdateStatus::Plain);

    if (StartConnection() != ConnectionReady)
        return false;
    if (UpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    bool succeeded = false;
    if (hasConnection() && GetControlFile() == ControlFileRead) {
        // ForceUpdate skips the version check; DoVersionCheck is then not called at all.
        const bool wanted = ForceUpdate || DoVersionCheck() != NoUpdate;
        if (wanted && HandleActions() == 0) {
            // A nonzero answer from either dialog ends the run before any file is fetched; the
            // EULA is shown only when the what's-new step gave 0.
            int dialogs = 0;
            if (const auto whatsNew = GetWhatsNewStream())
                dialogs = ShowWhatsNewDialog(*whatsNew);
            if (dialogs == 0) {
                if (const auto eula = GetEULAStream())
                    dialogs = ShowEULADialog(*eula);
            }
            if (dialogs == 0 && GetFileDetails() > 0 && ProcessFileDetails() == 0) {
                // The progress box is open only during downloads and is closed before the update
                // actions run; m_progressOpen gates ReportFileProgress.
                if (ShowDownloadProgress && m_prompts) {
                    m_prompts->openProgress();
                    m_progressOpen = true;
                }
                bool failed = GetFileUpdates() != 0;
                if (m_progressOpen) {
                    m_prompts->closeProgress();
                    m_progressOpen = false;
                }
                // The update actions run even after a failed download, and either failure fails
                // the run.
                failed = UpdateActions() != 0 || failed;
                // Closed here because this branch returns before the common StopConnection below.
                StopConnection();
                if (!failed && !FCancelled) {
                    succeeded = true;
                    if (OnSuccess)
                        OnSuccess();
                }
                // A threaded run leaves the restart to DoThreadUpdate's finished handler, so
                // DoRestart is not called from the worker thread.
                if (GetAppNeedsRestart() && !FThreaded)
                    DoRestart();
                return succeeded;
            }
        }
        // Stopping before the downloads clears FAppClose, so GetAppNeedsRestart is false for this
        // run.
        FAppClose = false;
    } else {
        FAppClose = false;
    }
    StopConnection();
    return succeeded;
}

void TWebUpdate::DoThreadUpdate(bool InitPath)
{
    // Set before the thread starts so that DoUpdate reports a threaded run and skips its own
    // restart.
    FThreaded = true;
    // The thread captures this, so the component must stay alive until the thread finishes.
    QThread *thread = QThread::create([this, InitPath] { DoUpdate(InitPath); });
    // Connected with this as the context, so the handler runs on the component's thread after the
    // worker has ended. It clears FThreaded, reports, and restarts when needed.
    connect(thread, &QThread::finished, this, [this] {
        if (OnThreadUpdateDone)
            OnThreadUpdateDone();
        FThreaded = false;
        ReportStatus(UpdateMessage::ThreadDone, {}, UpdateStatus::Plain);
        if (GetAppNeedsRestart()) {
            ReportStatus(UpdateMessage::RestartAfterThread, {}, UpdateStatus::Plain);
            DoRestart();
        }
    });
    // The QThread object deletes itself once finished; no handle to it is kept.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
