/*
 * Reads the update's control file and decides whether an update is due. It then builds and filters
 * the list of files to fetch, carries out the control file's instructions, and fetches the
 * what's-new and licence texts. GetControlFile must run first: it resets and fills m_control, and
 * every later step reads m_control. DoVersionCheck decides whether an update is due,
 * GetFileDetails copies the file entries into FFileList, and ProcessFileDetails drops entries that
 * need nothing. HandleActions runs before the files are fetched and UpdateActions after.
 * FCancelled, FAppClose and FSaveUpdate are shared with the download and connection code, and the
 * date and URL kept between runs go through remembered().
 */
#include "webupdate.h"

#include "ed25519.h"
#include "fetch.h"
#include "filefingerprint.h"
#include "memorysink.h"
#include "profilefile.h"
#include "rememberedupdate.h"
#include "signedcontrolfile.h"
#include "updatedate.h"
#include "updateprompts.h"
#include "updatetrustsettings.h"
#include "webupdatesupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

// The check: the control file, the version decision, the file list, the instructions of the
// control file, and the what's-new and licence texts.

using namespace WebUpdateSupport;

// ---------------------------------------------------------------------------------------------
// What is remembered between runs

RememberedUpdate TWebUpdate::remembered() const
{
    // The machine-wide or per-user store is picked by LastURLEntry.RegRoot. The key joins Key and
    // Section with a backslash, so Key "Soft\App" and Section "Update" give "Soft\App\Update".
    return RememberedUpdate(LastURLEntry.RegRoot == lurLOCALMACHINE ? m_machineRegistry
                                                                    : m_userRegistry,
                            LastURLEntry.Key + QLatin1Char('\\') + LastURLEntry.Section);
}

// Date of the installed version. It is the remembered date when updates are remembered, otherwise
// the modification time of the local check file, otherwise noUpdateDate().
QDateTime TWebUpdate::UpdateDateGet()
{
    if (remembersUpdates()) {
        // Set only on this path, so UpdateActions writes a new date back only when the old one
        // came from the remembered store.
        FSaveUpdate = true;
        return remembered().lastDate();
    }
    const QFileInfo local(fs(FLocalFileDateCheck));
    // An empty check name falls through to noUpdateDate().
    if (!FLocalFileDateCheck.isEmpty() && local.exists())
        return local.lastModified();
    return noUpdateDate();
}

void TWebUpdate::UpdateDatePut(const QDateTime &date)
{
    // Nothing is stored unless both remembering and LastURLEntry.Save are on; otherwise the date
    // is silently dropped.
    if (remembersUpdates() && LastURLEntry.Save)
        remembered().setLastDate(date);
}

QString TWebUpdate::URLGet()
{
    // An empty result makes GetControlFileURL fall back to the configured URL.
    return remembersUpdates() ? remembered().lastUrl() : QString();
}

void TWebUpdate::URLPut(const QString &url)
{
    // Receives the control file's updateUrl from UpdateActions, under the same two conditions as
    // the date.
    if (remembersUpdates() && LastURLEntry.Save)
        remembered().setLastUrl(url);
}

// ---------------------------------------------------------------------------------------------
// Control file

QString TWebUpdate::GetControlFileURL()
{
    const QString remembered = URLGet();
    // A remembered URL, left by an earlier control file's updateUrl, takes precedence over URL.
    // Prefixes are expanded in either case, so a stored URL may keep its prefixes unexpanded.
    return ExpandPrefixes(remembered.isEmpty() ? URL : remembered);
}

int TWebUpdate::GetControlFile()
{
    // The flags and m_control are reset before the fetch, so a failed fetch leaves an empty
    // control file and later steps find no instructions.
    FCancelled = false;
    m_controlRead = false;
    m_control = ControlFile();
    const QString url = GetControlFileURL();
    const QString name = url.isEmpty() ? QString() : URLtoFile(url);
    const QString folder = WinTempDir();
    // An empty URL fails before any download is tried. Both an empty URL and a failed fetch give
    // ControlFileMissing.
    if (url.isEmpty() || !URLGetFile(url, false, folder)) {
        ReportStatus(UpdateMessage::ControlFileNotFound, {}, UpdateStatus::NotFound);
        return ControlFileMissing;
    }
    ReportStatus(UpdateMessage::ControlFileFound, {}, UpdateStatus::Progress);
    FControlFileName = folder + name;
    // The identity is recorded so that StopConnection deletes the file at FControlFileName only
    // while it is still this same file.
    m_controlFileId = fileIdentity(fs(FControlFileName));
    // The bytes read are the bytes a signature is checked against.
    QByteArray bytes;
    QFile file(fs(FControlFileName));
    // A file larger than maxTextFileSize is never read. whole stays false and m_control stays
    // empty, so with publisher keys set the file counts as unsigned.
    const bool whole = file.size() <= maxTextFileSize && file.open(QIODevice::ReadOnly);
    if (whole) {
        bytes = file.readAll();
        file.close();
        m_control = ControlFile::read(ProfileFile::fromBytes(bytes), LanguageID);
    }
    // Set even when the file was too large or could not be opened.
    m_controlRead = true;

    int result = ControlFileRead;
    // With publisher keys set, an unread file and a failed verification are treated alike: the
    // parsed content is dropped.
    if (!m_publisherKeys.isEmpty() && !(whole && acceptSignedControlFile(url, folder, bytes))) {
        // Nothing of a file that is not the publisher's is acted on.
        m_control = ControlFile();
        ReportStatus(UpdateMessage::InvalidSignature, {}, UpdateStatus::BadSignature,
                     UpdateError::BadSignature);
        result = ControlFileBadSignature;
    } else if (SignatureCheck && m_control.update.signature != Signature) {
        ReportStatus(UpdateMessage::InvalidSignature, {}, UpdateStatus::BadSignature,
                     UpdateError::BadSignature);
        result = ControlFileBadSignature;
    }
    const ControlFile::Application &app = m_control.application;
    // The application settings are applied even after a bad signature. After a rejection by
    // publisher key they come from the empty ControlFile, so FAppName is empty and FAppClose ends
    // up false.
    FAppClose = app.appUpdate;
    FAppName = ExpandPrefixes(app.appName);
    FAppParam = app.appParam;
    if (FAppName.isEmpty())
        FAppClose = false;
    if (OnSetAppParams)
        OnSetAppParams(FAppParam);
    // The OnSetAppParams hook sees the raw parameters first; only an empty result is replaced by a
    // single space.
    if (FAppParam.isEmpty())
        FAppParam = QStringLiteral(" ");
    FAppComps = ExpandPrefixes(app.appComps);
    FSilentRestart = app.silentRestart;
    return result;
}

bool TWebUpdate::acceptSignedControlFile(const QString &url, const QString &folder,
                                         const QByteArray &bytes)
{
    // The signature is fetched from the control file's URL plus ".sig", into the same folder. A
    // missing signature file leaves signature empty, and it is still passed to the check, which
    // then decides.
    const QString signatureUrl = url + QStringLiteral(".sig");
    QByteArray signature;
    if (URLGetFile(signatureUrl, false, folder)) {
        const QString path = fs(folder + URLtoFile(signatureUrl));
        QFile file(path);
        // One byte more than a signature is enough to see that a file is none.
        if (file.open(QIODevice::ReadOnly))
            signature = file.read(Ed25519::signatureSize + 1);
        // The signature file is deleted once read, whether or not it could be opened.
        file.close();
        QFile::remove(path);
    }
    UpdateTrustSettings trust(m_userRegistry);
    const std::optional<qint64> newest = trust.lastSerial();
    // acceptedControlFileSerial checks the bytes against the publisher keys and weighs the file's
    // serial against the newest serial accepted so far.
    const std::optional<qint64> serial =
        acceptedControlFileSerial(m_publisherKeys, bytes, signature, m_control, newest);
    if (!serial)
        return false;
    // The stored serial only rises: accepting serial 7 while 9 is stored leaves 9.
    if (!newest || *serial > *newest)
        trust.setLastSerial(*serial);
    return true;
}

bool TWebUpdate::FileNeedsUpdate(QString &newVersion, QString &localFile, int newSize,
                                 int newChecksum)
{
    // A newChecksum of -1 means no checksum. An entry with no version, no size and no checksum
    // gives nothing to compare, so it always counts as needing an update.
    if (newVersion.isEmpty() && newSize == 0 && newChecksum == -1)
        return true;
    // Under vcUpdateOnly only an empty local name forces an update. Any other mode also forces one
    // when the local file does not exist.
    if (VersionCheck == vcUpdateOnly ? localFile.isEmpty() : !QFileInfo::exists(fs(localFile)))
        return true;

    if (newChecksum != -1) {
        const qint32 c = UseCRC32 ? FileCRC32(localFile) : FileChecksum(localFile);
        ReportStatus(UpdateMessage::VersionCheck,
                     QStringLiteral("Checksum compare of ") + localFile + QLatin1Char(':') +
                         QString::number(c) + QLatin1Char(':') + QString::number(newChecksum),
                     UpdateStatus::Progress);
        // A local checksum of 0 never triggers an update. Otherwise any difference does, older or
        // newer.
        return c != 0 && c != newChecksum;
    }
    // A size of 0 or less selects the version comparison.
    if (newSize <= 0) {
        const FileVersion local = GetFileVersion(localFile);
        const FileVersion fresh = ParseVersion(newVersion);
        ReportStatus(UpdateMessage::VersionCheck,
                     QStringLiteral("Version compare of ") + localFile + QLatin1Char(':') +
                         FormatVersion(local) + QStringLiteral(" with ") + newVersion +
                         QLatin1Char(':') + FormatVersion(fresh),
                     UpdateStatus::Progress);
        // Without vcAlways, a missing local version blocks the update; the new version must always
        // parse. newVersion and localFile are overwritten with the formatted versions so that
        // callers can report them.
        if (fresh.present() && (local.present() || VersionCheck == vcAlways)) {
            newVersion = FormatVersion(fresh);
            localFile = FormatVersion(local);
            return fresh.newerThan(local);
        }
        return false;
    }
    const qint64 s = FileSizeOf(localFile);
    // Worked example: local 1000 bytes and newSize 1200 gives true. A local size of 0 gives true
    // only under vcAlways.
    return s != newSize && (s > 0 || VersionCheck == vcAlways);
}

// Precedence runs as follows. A date decides first. An unconditional entry applies only when no
// date update was found, even when a date said the version is current. Checksum, version or size
// comparison runs only if the result is still NoUpdate.
int TWebUpdate::DoVersionCheck()
{
    int result = NoUpdate;
    const ControlFile::Update &u = m_control.update;
    FUpdateDescription = u.descr;
    if (!u.date.isEmpty()) {
        ReportStatus(UpdateMessage::DateBasedUpdate, {}, UpdateStatus::Progress);
        FNewVersionDate = ParseUpdateDate(u.date, u.time);
        FLocalFileDateCheck = ExpandPrefixes(u.localVersion);
        FCurVersionDate = UpdateDateGet();
        // Equal dates count as current.
        if (FCurVersionDate >= FNewVersionDate) {
            ReportStatus(UpdateMessage::NoNewVersionFound, {}, UpdateStatus::NoNewVersion);
            result = NoUpdate;
        } else {
            ReportStatus(UpdateMessage::NewVersionFound,
                         QLocale::system().toString(FNewVersionDate.date(), QLocale::ShortFormat),
                         UpdateStatus::NewVersion);
            result = DateUpdate;
        }
    }
    if (!u.unconditional.isEmpty() && result == NoUpdate)
        result = UnconditionalUpdate;
    if (result == NoUpdate) {
        QString newVersion = u.newVersion;
        QString localVersion = ExpandPrefixes(u.localVersion);
        const int newSize = u.newSize;
        const int newChecksum = u.newChecksum;
        // With no local version name nothing is compared, and the result stays NoUpdate.
        if ((!newVersion.isEmpty() || newSize > 0 || newChecksum != -1) &&
            !localVersion.isEmpty()) {
            // Checksum beats size, and size beats version. For example, newSize 0 with newChecksum
            // -1 selects VersionUpdate.
            if (newChecksum != -1) {
                result = ChecksumUpdate;
                ReportStatus(UpdateMessage::ChecksumBasedUpdate, {}, UpdateStatus::Progress);
            } else if (newSize < 1) {
                result = VersionUpdate;
                ReportStatus(UpdateMessage::VersionBasedUpdate, {}, UpdateStatus::Progress);
            } else {
                result = SizeUpdate;
                ReportStatus(UpdateMessage::SizeBasedUpdate, {}, UpdateStatus::Progress);
            }
            if (FileNeedsUpdate(newVersion, localVersion, newSize, newChecksum)) {
                ReportStatus(UpdateMessage::NewVersionFound, newVersion, UpdateStatus::NewVersion);
            } else {
                ReportStatus(UpdateMessage::NoNewVersionFound, {}, UpdateStatus::NoNewVersion);
                result = NoUpdate;
            }
        }
        // Stored even when nothing was compared. After a version comparison they hold the
        // formatted versions that FileNeedsUpdate wrote back.
        FNewVersionInfo = newVersion;
        FCurVersionInfo = localVersion;
    }
    if (OnCustomValidate) {
        // The hook starts from the computed answer. Its verdict replaces every kind of result with
        // CustomUpdate or NoUpdate, so the kind of update is lost.
        bool allow = result != NoUpdate;
        OnCustomValidate(m_control.custom.validateMsg, m_control.custom.validateParam, allow);
        result = allow ? CustomUpdate : NoUpdate;
    }
    return result;
}

int TWebUpdate::GetFileDetails()
{
    // The list is rebuilt from scratch on each call.
    FFileList = TFileList();
    const int count = m_control.fileCount;
    if (count > 0) {
        ReportStatus(UpdateMessage::FileUpdateInstruction, {}, UpdateStatus::Progress);
        // Each entry is copied by value, so expanding prefixes and adding the trailing backslash
        // never alters m_control.
        for (TFileDescription d : m_control.files) {
            d.URL = ExpandPrefixes(d.URL);
            d.LocalVersion = ExpandPrefixes(d.LocalVersion);
            d.TargetDir = withTrailingBackslash(ExpandPrefixes(d.TargetDir));
            FFileList.items.append(d);
        }
    }
    // Returns the declared fileCount rather than the number of entries copied.
    return count;
}

int TWebUpdate::ProcessFileDetails()
{
    QList<TFileDescription> &items = FFileList.items;
    // The index advances only for kept entries; removeAt shifts the next entry into position i.
    for (qsizetype i = 0; i < items.size();) {
        const TFileDescription &d = items[i];
        ReportStatus(UpdateMessage::ProcessingFile,
                     d.URL + QLatin1Char('[') + d.LocalVersion + QStringLiteral(",nv=") +
                         d.NewVersion + QStringLiteral(",nd=") + d.NewDate +
                         QStringLiteral(",ns=") + QString::number(d.NewSize) +
                         QStringLiteral(",nc=") + QString::number(d.NewCheckSum) + QLatin1Char(']'),
                     UpdateStatus::Plain);
        bool keep = true;
        // Dates are used only when both a local name and a new date are given. The file is kept
        // unless it exists and is at least as new.
        if (!d.LocalVersion.isEmpty() && !d.NewDate.isEmpty()) {
            const QDateTime date = ParseUpdateDate(d.NewDate, d.NewTime);
            const QFileInfo local(fs(d.LocalVersion));
            keep = !(local.exists() && local.lastModified() >= date);
        } else {
            QString newVersion = d.NewVersion;
            QString localVersion = d.LocalVersion;
            if (!FileNeedsUpdate(newVersion, localVersion, d.NewSize, d.NewCheckSum)) {
                ReportStatus(UpdateMessage::NoNewVersionFound, {}, UpdateStatus::Plain);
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
    // The hook gets the descriptions in list order and may blank entries. A blanked entry drops
    // its file unless the file is Mandatory. For example, ["a","","c"] drops the second file, and
    // files past the end of a shortened list are kept.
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
    // Returns -1 when no file remains, 0 otherwise.
    return items.isEmpty() ? -1 : 0;
}

QStringList TWebUpdate::splitParameters(const QString &parameters)
{
    // QProcess::splitCommand splits on spaces and honours double quotes, so the single-space
    // placeholder yields no arguments.
    return QProcess::splitCommand(parameters);
}

bool TWebUpdate::StartProgram(const QString &program, const QString &parameters)
{
    // Only reports whether the process started; it is not waited for.
    return QProcess::startDetached(fs(program), splitParameters(parameters));
}

bool TWebUpdate::OpenDocument(const QString &target)
{
    // Documents and URLs are handed to xdg-open.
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

// The steps run in a fixed order: message, HTML dialog, the run-before program, the custom process
// hook, the URL to show, then the query. A refused query, or a query with no prompts available,
// clears FAppClose and returns -1. A cancel during any step also returns -1.
int TWebUpdate::HandleActions()
{
    const ControlFile::Action &a = m_control.action;
    int result = 0;
    if (!a.msg.isEmpty()) {
        ReportStatus(UpdateMessage::MessageInstruction, {}, UpdateStatus::Progress);
        if (m_prompts)
            m_prompts->showMessage(a.msg, UpdatePrompts::BoxKind::Information);
    }
    const QString html = ExpandPrefixes(a.htmlDlg);
    if (!html.isEmpty()) {
        ReportStatus(UpdateMessage::HtmlDialogInstruction, {}, UpdateStatus::HtmlDialog);
        ShowHTMLDialog(html);
    }
    const QString runBefore = ExpandPrefixes(a.runBefore);
    QString params = a.runBeforeParam;
    // The hook runs even when there is no program to start.
    DoSetAppParamBefore(params);
    if (!runBefore.isEmpty())
        StartProgram(runBefore, params);
    if (OnCustomProcess)
        OnCustomProcess(m_control.custom.processMsg, m_control.custom.processParam);
    const QString showUrl = ExpandPrefixes(a.showUrl);
    if (!showUrl.isEmpty()) {
        ReportStatus(UpdateMessage::UrlShowInstruction, {}, UpdateStatus::Progress);
        OpenDocument(MakeProxyUrl(showUrl, ProxyUserID, ProxyPassword));
    }
    if (!a.query.isEmpty()) {
        ReportStatus(UpdateMessage::QueryInstruction, {}, UpdateStatus::Progress);
        // With no prompts object the query counts as refused.
        const bool yes =
            m_prompts && m_prompts->askYesNo(a.query, UpdatePrompts::BoxKind::Information);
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
    // Once cancelled, nothing after the download is done.
    if (FCancelled)
        return -1;
    if (PostUpdateInfo.Enabled) {
        bool allow = true;
        // Refusal by either hook stops the run before the date is saved, the redirect is stored
        // and the run-after program starts. A failed post is only reported, and
        // OnProcessPostResult decides whether to go on.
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
        ReportStatus(UpdateMessage::UrlRedirection, {}, UpdateStatus::Progress);
        // Stored unexpanded; GetControlFileURL expands it when the next run fetches the control
        // file from it.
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
    ReportStatus(UpdateMessage::ControlFileDone, {}, UpdateStatus::Progress);
    return 0;
}

void TWebUpdate::postUpdateInfo()
{
    // Cleared first so that a reply from an earlier post never survives a skipped or failed one.
    PostUpdateInfo.FPostResult.clear();
    if (PostUpdateInfo.Server.isEmpty() || PostUpdateInfo.Action.isEmpty())
        return;
    QString action = PostUpdateInfo.Action;
    if (!action.startsWith(QLatin1Char('/')))
        action.prepend(QLatin1Char('/'));
    FetchOptions options = httpOptions(*this);
    options.postBody = PostUpdateInfo.Data;
    MemorySink reply;
    const FetchResult result = fetchUrl(
        QStringLiteral("http://") + PostUpdateInfo.Server +
            (PostUpdateInfo.Server.contains(QLatin1Char(':')) ? QString() : QStringLiteral(":80")) +
            action,
        reply, options);
    if (result.error == FetchError::Connect || result.error == FetchError::BadUrl) {
        ReportStatus(UpdateMessage::CannotConnectForPost, {}, UpdateStatus::PostConnectError,
                     UpdateError::PostFailed);
        return;
    }
    // A failed request that still received data is not reported, and that partial reply is kept as
    // the result.
    if (!result.ok() && result.received == 0) {
        ReportStatus(UpdateMessage::CannotAccessForPost, {}, UpdateStatus::PostRequestError,
                     UpdateError::PostFailed);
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
    // An empty URL or a failed download yields nullopt. An oversized or unopenable file also
    // yields nullopt, but the downloaded file is deleted in every case.
    if (url.isEmpty())
        return std::nullopt;
    const QString folder = WinTempDir();
    const QString name = URLtoFile(url);
    if (!URLGetFile(url, false, folder))
        return std::nullopt;
    const QString path = fs(folder + name);
    QFile file(path);
    std::optional<QByteArray> text;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxTextFileSize)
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
    ReportStatus(UpdateMessage::WhatsNewInstruction, {}, UpdateStatus::WhatsNew);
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
    ReportStatus(UpdateMessage::LicenceInstruction, {}, UpdateStatus::Licence);
    return downloadText(url);
}

std::optional<QStringList> TWebUpdate::GetEULA()
{
    return optionalLines(GetEULAStream());
}

int TWebUpdate::ShowWhatsNewDialog(const QByteArray &stream)
{
    const bool rtf = isRtf(stream);
    // The hook is used only for plain text. Its answer is preset to 1, which means accept and
    // gives 0; any other value gives -1. RTF text always goes to the dialog.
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
    // With no prompts object the text counts as refused and is reported as such.
    if (m_prompts && m_prompts->showWhatsNew(dialog))
        return 0;
    ReportStatus(UpdateMessage::WhatsNewNotAccepted, {}, UpdateStatus::WhatsNewRefused);
    return -1;
}

int TWebUpdate::ShowEULADialog(const QByteArray &stream)
{
    const bool rtf = isRtf(stream);
    // The hook runs for RTF too. Its answer is preset to 0, so a hook that sets nothing refuses.
    // Accepted RTF needs no dialog, while accepted plain text must also be accepted in the dialog.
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
    // With no prompts object the licence is refused without any report.
    return m_prompts && m_prompts->showLicence(dialog) ? 0 : -1;
}
