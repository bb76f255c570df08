/*
 * Fetches single files over the network, or copies them from a folder, and writes each one through
 * a FileSink so that a file replaces its target only after a complete transfer. GetFileUpdates
 * walks FFileList, asks as UpdateUpdate demands, and fetches each entry into the temp folder or
 * its target folder. placeFile then moves, expands, unpacks or patches the result.
 * m_expectedSha256 is set only around each list entry's URLGetFile and cleared straight after, so
 * the control file and text downloads carry no digest. Every transfer rewrites FCancelled.
 */
#include "webupdate.h"

#include "archive.h"
#include "archivename.h"
#include "cabinet.h"
#include "fetch.h"
#include "filereplace.h"
#include "filesink.h"
#include "sha256.h"
#include "szdd.h"
#include "updateprompts.h"
#include "webupdatesupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

// Downloads and file copies, each written through one FileSink (which also checks a file's
// SHA-256), and the placement of the downloaded files: moved to their target folder, expanded,
// unpacked or patched.

using namespace WebUpdateSupport;

namespace {

// File updates from a folder copy in larger blocks than the network delivers.
constexpr qint64 copyBlockSize = 32768;

} // namespace

// ---------------------------------------------------------------------------------------------
// One file

bool TWebUpdate::URLGetFile(const QString &url, bool uncompress, const QString &targetDir)
{
    ReportStatus(UpdateMessage::Download, url, UpdateStatus::Progress);
    const QString name = URLtoFile(url);
    // A name that fails isPlainFileName is refused before anything is written.
    if (!isPlainFileName(name))
        return false;

    QString target;
    if (UpdateType == fileUpdate) {
        const QFileInfo dir(fs(targetDir));
        // In file mode an existing file given as the target is written directly; otherwise the
        // name is appended to the folder.
        target = dir.isFile() ? targetDir : withTrailingBackslash(targetDir) + name;
        QString source = url;
        if (source.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
            source = QUrl(source).toLocalFile();
        if (!copyUpdateFile(source, target))
            return false;
        // downloadFile fires the same hook itself, so each successful file fires it once on either
        // path.
        CustomProcess(target);
    } else {
        target = withTrailingBackslash(targetDir) + name;
        if (!downloadFile(MakeProxyUrl(url, ProxyUserID, ProxyPassword), target))
            return false;
    }

    // Extraction results are ignored; once the file arrived the call returns true. A cabinet is
    // unpacked into targetDir, and other files are expanded only if they are SZDD.
    if (uncompress) {
        if (upperExtension(name) == QLatin1String(".CAB")) {
            ReportStatus(UpdateMessage::ExtractCabinet, target, UpdateStatus::Progress);
            ExtractCabinet(target, targetDir);
            if (!KeepIntermediateFiles)
                QFile::remove(fs(target));
        } else {
            ExpandCompressedFile(target);
        }
    }
    return true;
}

bool TWebUpdate::downloadFile(const QString &url, const QString &target)
{
    QString fetchAddress = url;
    FetchOptions options = httpOptions(*this);

    const bool ftp = UpdateType == ftpUpdate;
    if (ftp) {
        if (!url.contains(QLatin1String("://"))) {
            QString path = url;
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            while (path.startsWith(QLatin1Char('/')))
                path.remove(0, 1);
            fetchAddress = QStringLiteral("ftp://%1:%2/%3").arg(Host).arg(Port).arg(path);
        }
        // Credentials are sent only when both are set.
        if (!UserID.isEmpty() && !Password.isEmpty()) {
            options.user = UserID;
            options.password = Password;
        }
        options.ftpPassive = FTPPassive;
        // Every transfer logs in afresh, so each one enters the start folder; reported once.
        if (!FTPDirectory.isEmpty()) {
            options.ftpStartFolder = ExpandPrefixes(FTPDirectory);
            if (!FFTPDirSet)
                ReportStatus(UpdateMessage::ChangeFtpFolder, options.ftpStartFolder,
                             UpdateStatus::Progress);
        }
        FFTPDirSet = true;
    }

    // The server login dialog; false when it is cancelled (reported).
    auto askLogin = [&] {
        const auto login =
            m_prompts ? m_prompts->askLogin(QStringLiteral("Connect to ") + URLToDomain(url))
                      : std::nullopt;
        if (!login) {
            ReportStatus(UpdateMessage::AuthenticationCancelled, {}, UpdateStatus::Plain);
            return false;
        }
        UserID = login->userName;
        Password = login->password;
        return true;
    };
    // waAlways asks before the first request when a user name or password is missing. FTP never
    // prompts.
    if (!ftp && Authenticate == waAlways && (UserID.isEmpty() || Password.isEmpty()) && !askLogin())
        return false;

    const QString fileName = QFileInfo(fs(target)).fileName();
    // The loop repeats only after an HTTP 401 under waAuto followed by a new login; every other
    // outcome returns.
    for (;;) {
        if (!ftp) {
            options.user = UserID;
            options.password = Password;
        }
        bool cancel = false;
        // Pumps events, reports progress with an unknown total (negative) shown as 0, and returns
        // false to stop the fetch once FCancelled or CheckProgressCancel asks for it.
        options.progress = [&](qint64 received, qint64 total) {
            if (m_prompts)
                m_prompts->processEvents();
            ReportFileProgress(fileName, received, total < 0 ? 0 : total);
            cancel = FCancelled;
            CheckProgressCancel(cancel);
            return !cancel;
        };

        // A fresh sink on each pass, so a retry after a login starts a new temp file.
        FileSink sink(fs(target));
        if (!m_expectedSha256.isEmpty())
            sink.setExpectedSha256(m_expectedSha256);
        const FetchResult result = fetchUrl(fetchAddress, sink, options);
        // Reflects this transfer only; a transfer that was not cancelled clears it.
        FCancelled = cancel || result.error == FetchError::Cancelled;
        // The folder failure is reported once per FTP session; FTPConnect resets
        // m_ftpFolderFailed.
        if (ftp && result.ftpStartFolderFailed && !m_ftpFolderFailed) {
            m_ftpFolderFailed = true;
            ReportStatus(UpdateMessage::CannotChangeFtpFolder, options.ftpStartFolder,
                         UpdateStatus::Progress, UpdateError::FtpFolder);
        }

        if (!ftp && result.error == FetchError::HttpStatus && result.status == 401 &&
            Authenticate == waAuto) {
            sink.discard();
            if (!askLogin())
                return false;
            continue;
        }
        if (!result.ok()) {
            if (!sink.discard())
                AddToLog(QStringLiteral("Unable to delete file ") + sink.tempPath());
            reportFetchFailure(result, url);
            return false;
        }
        // A successful request that delivered no bytes is discarded and fails without a report.
        if (result.received == 0) {
            // Nothing arrived: a download without data is no download.
            sink.discard();
            return false;
        }
        if (!sink.commit()) {
            switch (sink.failure()) {
            // A digest mismatch fails quietly.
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

void TWebUpdate::reportFetchFailure(const FetchResult &result, const QString &url)
{
    // Cancellation stays silent. HTTP errors carry their status code. Failures to make the request
    // are reported as a system error and then as a request failure, and anything else only as a
    // system error.
    switch (result.error) {
    case FetchError::Cancelled:
        break;
    case FetchError::HttpStatus:
        ReportStatus(UpdateMessage::HttpStatus, QString::number(result.status),
                     UpdateStatus::HttpError, int(result.status));
        break;
    case FetchError::ShortBody:
    case FetchError::OverlongBody:
        ReportStatus(UpdateMessage::SizeMismatch, {}, UpdateStatus::SizeMismatch,
                     UpdateError::SizeMismatch);
        break;
    case FetchError::BadUrl:
    case FetchError::UnsupportedScheme:
    case FetchError::Connect:
    case FetchError::Certificate:
    case FetchError::Login:
    case FetchError::NotFound:
    case FetchError::Redirect:
        // The request itself could not be made.
        m_lastError = result.errorText;
        m_lastErrorCode = int(result.error);
        Error();
        ReportStatus(UpdateMessage::RequestFailed, url, UpdateStatus::NotFound,
                     UpdateError::NotFound);
        break;
    default:
        m_lastError = result.errorText;
        m_lastErrorCode = int(result.error);
        Error();
        break;
    }
}

bool TWebUpdate::copyUpdateFile(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(fs(source));
    const QFileInfo targetInfo(fs(target));
    // A copy onto itself is refused before the source is opened, since writing the target would
    // destroy the source.
    if (sourceInfo.absoluteFilePath() == targetInfo.absoluteFilePath()) {
        ReportStatus(UpdateMessage::EqualSourceAndTarget, source, UpdateStatus::CopyError,
                     UpdateError::SameFile);
        return false;
    }
    QFile in(fs(source));
    if (!sourceInfo.isFile() || !in.open(QIODevice::ReadOnly)) {
        ReportStatus(UpdateMessage::SourceNotFound, source, UpdateStatus::NotFound,
                     UpdateError::NotFound);
        return false;
    }
    const qint64 size = in.size();
    // Empty sources are refused as well as unreadable ones.
    if (size <= 0) {
        ReportStatus(UpdateMessage::ZeroLengthSource, source, UpdateStatus::CopyError,
                     UpdateError::ZeroLength);
        return false;
    }
    FileSink sink(fs(target));
    if (!m_expectedSha256.isEmpty())
        sink.setExpectedSha256(m_expectedSha256);
    // Failure to open the sink is reported as a rename failure.
    if (!sink.open()) {
        ReportStatus(UpdateMessage::CannotRenameFile,
                     sink.tempPath() + QStringLiteral(" to ") + target, UpdateStatus::FileError,
                     UpdateError::CannotRename);
        AddToLog(QStringLiteral("Unable to rename file ") + sink.tempPath() +
                 QStringLiteral(" to ") + target);
        return false;
    }
    // A 70000-byte file is copied in blocks of 32768, 32768 and 4464 bytes.
    QByteArray block(copyBlockSize, Qt::Uninitialized);
    qint64 done = 0;
    bool cancel = false;
    bool failed = false;
    const QString fileName = targetInfo.fileName();
    while (done < size) {
        const qint64 n = in.read(block.data(), block.size());
        // A zero read before the expected size leaves done short of size, so the copy is discarded
        // below; a negative read marks an error.
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        if (!sink.write(block.constData(), n)) {
            failed = true;
            break;
        }
        done += n;
        if (m_prompts)
            m_prompts->processEvents();
        ReportFileProgress(fileName, done, size);
        cancel = FCancelled;
        CheckProgressCancel(cancel);
        if (cancel)
            break;
    }
    // Overwrites FCancelled, so a finished copy clears an earlier cancel.
    FCancelled = cancel;
    if (cancel || failed || done != size) {
        if (!sink.discard())
            AddToLog(QStringLiteral("Unable to delete file ") + sink.tempPath());
        return false;
    }
    if (!sink.commit()) {
        // A digest that differs fails the copy quietly, as it fails a download.
        if (sink.failure() != FileSink::Failure::Digest) {
            ReportStatus(UpdateMessage::CannotDeleteFile, target, UpdateStatus::FileError,
                         UpdateError::CannotDelete);
            AddToLog(QStringLiteral("Unable to delete file ") + target);
        }
        return false;
    }
    return true;
}

void TWebUpdate::reportReplaceFailure(const QString &temp, const QString &target)
{
    // Infers which step failed: if the target still exists, the old file could not be deleted;
    // otherwise the temp file could not be renamed.
    if (QFileInfo::exists(fs(target))) {
        ReportStatus(UpdateMessage::CannotDeleteFile, target, UpdateStatus::FileError,
                     UpdateError::CannotDelete);
        AddToLog(QStringLiteral("Unable to delete file ") + target);
    } else {
        ReportStatus(UpdateMessage::CannotRenameFile, temp + QStringLiteral(" to ") + target,
                     UpdateStatus::FileError, UpdateError::CannotRename);
        AddToLog(QStringLiteral("Unable to rename file ") + temp + QStringLiteral(" to ") + target);
    }
}

void TWebUpdate::CustomProcess(const QString &fileName)
{
    if (OnFileDownloaded)
        OnFileDownloaded(fileName);
}

// ---------------------------------------------------------------------------------------------
// Archives

int TWebUpdate::ExtractCabinet(const QString &cabinet, const QString &targetDir)
{
    const ArchiveResult result = extractCabinet(fs(cabinet), fs(targetDir));
    // Only success or failure comes back; the archive's own error is dropped.
    return result.ok ? 0 : -1;
}

QString TWebUpdate::ExpandCompressedFile(const QString &file)
{
    if (detectArchiveFormat(fs(file)) != ArchiveFormat::Szdd)
        return file;
    // The compressed file is removed whatever expandSzdd reports. The return value is the first
    // file written, or the input path when nothing was written.
    const ArchiveResult result = expandSzdd(fs(file));
    QFile::remove(fs(file));
    if (!result.ok || result.written.isEmpty())
        return file;
    return result.written.first();
}

// ---------------------------------------------------------------------------------------------
// The files of an update

int TWebUpdate::GetFileUpdates()
{
    int result = 0;
    TWebUpdateUpdate mode = UpdateUpdate;
    QList<TFileDescription> &items = FFileList.items;
    for (int i = 0; i < items.size(); ++i) {
        const TFileDescription &d = items[i];
        const QString promptName = URLtoFile(d.URL);
        // wuuPromptAll asks for each file, and "no" skips only that file. wuuPromptOnce asks
        // before the first file: "no" ends the loop, and "yes" turns the rest silent. Without
        // prompts these modes fetch nothing.
        if (mode == wuuPromptAll) {
            if (!m_prompts || !m_prompts->askYesNo(
                                  updateMessageText(UpdateMessage::DownloadFileQuery) + promptName,
                                  UpdatePrompts::BoxKind::Confirmation))
                continue;
        } else if (mode == wuuPromptOnce) {
            if (!m_prompts ||
                !m_prompts->askYesNo(updateMessageText(UpdateMessage::DownloadFilesQuery),
                                     UpdatePrompts::BoxKind::Confirmation))
                break;
            mode = wuuSilent;
        }

        // The hook receives a 1-based position and may rewrite url; the name used afterwards comes
        // from the rewritten url.
        FFileList.FActiveItem = i;
        QString url = d.URL;
        if (OnBeforeFileDownload)
            OnBeforeFileDownload(i + 1, d, url);

        // The target folder is the control file's to choose, anywhere (it could name any folder
        // outright); only the names of the files put there are held to that folder.
        if (!d.TargetDir.isEmpty() && !QFileInfo(fs(d.TargetDir)).isDir())
            QDir().mkpath(fs(d.TargetDir));
        // With UseWinTempDir the file lands in temp and placeFile moves it; otherwise it goes
        // straight to its target folder.
        const QString downloadFolder = UseWinTempDir ? WinTempDir() : d.TargetDir;
        if (m_prompts && ShowDownloadProgress && m_progressOpen)
            m_prompts->updateProgress(
                updateMessageText(UpdateMessage::DownloadingCaption),
                formatUpdateMessage(UpdateMessage::Downloading, URLtoFile(url)), 0, 0);
        m_expectedSha256 = d.Sha256;
        // A malformed SHA-256 entry fails the file without downloading it. The digest is cleared
        // right after, so no later download inherits it.
        bool ok = (m_expectedSha256.isEmpty() || isSha256Text(m_expectedSha256)) &&
                  URLGetFile(url, false, downloadFolder);
        m_expectedSha256.clear();
        const QString name = URLtoFile(url);
        // Case-insensitive substring test against the component list, so "app.exe" matches
        // "APP.EXE;LIB.DLL". Matched files skip placement.
        if (ok && !FAppComps.isEmpty() && FAppComps.toUpper().contains(name.toUpper())) {
            // Left in the download folder for the updater.
            FAppCompsIncluded = true;
            ReportStatus(UpdateMessage::ApplicationComponent, name, UpdateStatus::Plain);
            continue;
        }
        if (ok)
            ok = placeFile(d, name, downloadFolder);
        // A failed file marks the whole result -1 and keeps the application open, but the
        // remaining files are still processed.
        if (!ok) {
            result = -1;
            ReportStatus(UpdateMessage::CannotDownloadFile, url, UpdateStatus::NotFound,
                         UpdateError::DownloadFailed);
            FAppClose = false;
        }
    }
    return result;
}

bool TWebUpdate::placeDownload(const QString &download, const QString &target)
{
    // A target folder that is the download folder holds the file already.
    const auto downloaded = fileIdentity(fs(download));
    // No move is needed when the target already is the downloaded file.
    if (downloaded && fileIdentity(fs(target)) == downloaded)
        return true;
    if (moveFileOver(fs(target), fs(download)))
        return true;
    // On failure the download is deleted, so a failed placement leaves no stray copy in the
    // download folder.
    reportReplaceFailure(download, target);
    if (!QFile::remove(fs(download)))
        AddToLog(QStringLiteral("Unable to delete file ") + download);
    return false;
}

bool TWebUpdate::placeFile(const TFileDescription &d, const QString &name,
                           const QString &downloadFolder)
{
    // Steps run in order: move from temp, expand SZDD, unpack a cabinet, apply a patch. Only a
    // failed move or a failed expansion returns false; cabinet errors are only reported and the
    // patcher's result is ignored.
    const QString ext = upperExtension(name);
    QString current = withTrailingBackslash(downloadFolder) + name;
    // Cabinets and patches stay in the download folder for the later steps.
    if (ext != QLatin1String(".CAB") && ext != QLatin1String(".PAT") && UseWinTempDir &&
        !d.TargetDir.isEmpty()) {
        const QString target = d.TargetDir + name;
        if (!placeDownload(current, target))
            return false;
        current = target;
    }
    if (ext != QLatin1String(".CAB") && ExtractCAB && d.Compressed) {
        // A compressed file with no target folder is moved into the working folder before it is
        // expanded.
        if (current.startsWith(withTrailingBackslash(downloadFolder)) && d.TargetDir.isEmpty()) {
            // Without a target folder the file is expanded in the current folder.
            const QString here = QDir::current().filePath(name);
            if (!placeDownload(current, here))
                return false;
            current = here;
        }
        if (!expandPlacedFile(current, name))
            return false;
    }
    if (ext == QLatin1String(".CAB") && ExtractCAB && d.Compressed) {
        // The cabinet is taken from the download folder, because the move step skips .CAB files.
        const QString cabinet = withTrailingBackslash(downloadFolder) + name;
        if (ExtractCabinet(cabinet, d.TargetDir) != 0)
            ReportStatus(UpdateMessage::CabinetError, cabinet, UpdateStatus::CabinetError);
        else if (!KeepIntermediateFiles)
            QFile::remove(fs(cabinet));
    }
    if (ext == QLatin1String(".PAT") && ApplyPatch && !d.LocalVersion.isEmpty()) {
        if (Utility && !QFileInfo::exists(QStringLiteral("patcher.exe")))
            ExtractPatcher();
        QStringList arguments;
        if (Logging)
            arguments << QStringLiteral("-v");
        // The patcher runs from the working folder with -v when Logging is on, then the patch name
        // and the local file. The patch is then removed from the target folder unless intermediate
        // files are kept.
        arguments << name << d.LocalVersion;
        runUtility(QDir::current().filePath(QStringLiteral("patcher.exe")), arguments);
        if (!KeepIntermediateFiles)
            QFile::remove(fs(d.TargetDir + name));
    }
    return true;
}

bool TWebUpdate::expandPlacedFile(const QString &current, const QString &name)
{
    // A file marked compressed that is not SZDD stays as it came.
    if (detectArchiveFormat(fs(current)) != ArchiveFormat::Szdd)
        return true;
    // On success the compressed file is removed unless intermediate files are kept.
    const ArchiveResult expanded = expandSzdd(fs(current));
    if (expanded.ok) {
        if (!KeepIntermediateFiles)
            QFile::remove(fs(current));
        return true;
    }
    const QString folder = QFileInfo(fs(current)).absolutePath() + QLatin1Char('/');
    // A refused stored name is reported as a rename failure. Otherwise the expected expanded name
    // is rebuilt from the stored character, falling back to the plain name.
    if (!expanded.refused.isEmpty()) {
        // A stored name that leaves the folder is never a file to delete there.
        const QString refused = folder + expanded.refused.first();
        ReportStatus(UpdateMessage::CannotRenameFile, current + QStringLiteral(" to ") + refused,
                     UpdateStatus::FileError, UpdateError::CannotRename);
        AddToLog(QStringLiteral("Unable to rename file ") + current + QStringLiteral(" to ") +
                 refused);
    } else {
        const std::optional<char> stored = szddStoredChar(fs(current));
        const std::optional<QString> plain =
            stored ? szddExpandedName(name, *stored) : std::nullopt;
        reportReplaceFailure(current, folder + plain.value_or(name));
    }
    AddToLog(QStringLiteral("Unable to expand file ") + current + QStringLiteral(" : ") +
             expanded.error);
    // The compressed file is removed on failure too, unless intermediate files are kept.
    if (!KeepIntermediateFiles)
        QFile::remove(fs(current));
    return false;
}

bool TWebUpdate::runUtility(const QString &program, const QStringList &arguments)
{
    ReportStatus(UpdateMessage::RunningUtility, {}, UpdateStatus::RunningUtility);
    QProcess process;
    process.start(program, arguments);
    // Waits without a time limit. The result is true only for a normal exit with code 0, and false
    // when the program cannot be started.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
