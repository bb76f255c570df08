#pragma once

#include "controlfile.h"
#include "filedescription.h"
#include "fileversion.h"
#include "pathmacros.h"
#include "publisherkeys.h"
#include "updatemessages.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class RememberedUpdate;
class UpdatePrompts;
struct FetchResult;

// The update component: fetches the update control file, decides whether an update exists,
// downloads and places its files and hands the program's own files to the updater. It holds no
// widget; everything it asks the user goes through UpdatePrompts, and every step reports through
// ReportStatus. Integer results and status reports; nothing is thrown from its public operations.
class TWebUpdate : public QObject {
    Q_OBJECT
public:
    enum TWebUpdateType { ftpUpdate, httpUpdate, fileUpdate };
    enum TWebUpdateConnect {
        wucNoConnect,
        wucConnectPrompt,
        wucConnectPromptHangup,
        wucConnectSilent,
        wucConnectSilentHangup,
        wucNone
    };
    enum TWebUpdateUpdate { wuuPromptOnce, wuuPromptAll, wuuSilent };
    enum TWebUpdateAuthentication { waAlways, waAuto, waNever };
    enum TWebUpdateCertCheck { ccEnable, ccDisable };
    enum TWebUpdateVersionCheck { vcUpdateOnly, vcAlways };
    enum TLastURLReg { lurLOCALUSER, lurLOCALMACHINE };

    // StartConnection's answers.
    enum ConnectionResult : int {
        ConnectionReady = 0, // or nothing to connect: files come from a folder, or wucNone
        ConnectionOffline = 1,
        NoInternetSession = 2,
        DialupFailed = 3,
    };
    // GetControlFile's answers.
    enum ControlFileResult : int {
        ControlFileRead = 0,
        ControlFileMissing = 4,
        ControlFileBadSignature = 5,
    };
    // DoVersionCheck's answers: the kind of update found, or none.
    enum VersionCheckResult : int {
        DateUpdate = 6,          // the release date is later than the remembered one
        NoUpdate = 7,
        UnconditionalUpdate = 8, // the control file asks for the update whatever is installed
        SizeUpdate = 9,
        ChecksumUpdate = 10,
        VersionUpdate = 11,
        CustomUpdate = 12,       // OnCustomValidate allowed it
    };

    struct TLastURLEntry {
        bool Save = false;
        QString Key;
        QString Section;
        TLastURLReg RegRoot = lurLOCALUSER;
    };
    struct TPostUpdateInfo {
        QString Server;
        QString Action;
        QByteArray Data;
        bool Enabled = false;
        QByteArray FPostResult;
    };
    struct TWebUpdateUtility {
        bool ShowAnimation = false;
        bool ShowWindow = true;
        QString StatusMessage;
        QString StatusCaption;
    };

    explicit TWebUpdate(QObject *parent = nullptr);
    ~TWebUpdate() override;

    // Orvex's settings: agent, date and time formats, ExtractCAB, log name, signature, temporary
    // folder and the control-file URL (ORVEX_UPDATE_URL replaces the built-in one).
    void applyOrvexSettings();
    static QString orvexUpdateUrl();
    // Points the component at a control file; the address's form chooses how it is fetched:
    // http:// and https:// over HTTP, ftp://[user:password@]host[:port]/folder/NAME over FTP, a
    // file:// address or a plain path (relative to the current folder) from a folder. Host, port,
    // FTP folder and credentials are taken from the address alone. False for
    // any other scheme or an FTP address without a host: URL then holds the address as given, so
    // that fetching it fails and says why.
    bool setControlFileUrl(const QString &url);

    // --- Published properties (defaults as the component ships) ---
    QString URL;
    TWebUpdateType UpdateType = httpUpdate;
    TWebUpdateConnect UpdateConnect = wucNoConnect;
    TWebUpdateUpdate UpdateUpdate = wuuPromptOnce;
    QString Agent = QStringLiteral("TWebUpdate");
    QString Proxy;
    QString ProxyUserID;
    QString ProxyPassword;
    QString UserID;
    QString Password;
    TWebUpdateAuthentication Authenticate = waNever;
    bool HTTPKeepAliveAuthentication = false;
    bool ExistingConnection = false;
    TWebUpdateCertCheck CertCheck = ccEnable;
    int TimeOut = 0;
    int ReceiveTimeOut = 0;
    QString Host;
    int Port = 21;
    QString FTPDirectory;
    bool FTPPassive = false;
    bool UseWinTempDir = true;
    QString TempDirectory = QStringLiteral(".");
    bool ExtractCAB = false;
    bool KeepIntermediateFiles = false;
    bool ApplyPatch = false;
    std::optional<TWebUpdateUtility> Utility;
    bool ShowDownloadProgress = false;
    bool AutoRestart = true;
    bool Logging = false;
    TPostUpdateInfo PostUpdateInfo;
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    QChar DateSeparator = u'/';
    QString TimeFormat = QStringLiteral("hh:nn");
    QChar TimeSeparator = u':';
    bool SignatureCheck = false;
    QString Signature = QStringLiteral("WebUpdate");
    TWebUpdateVersionCheck VersionCheck = vcUpdateOnly;
    bool UseCRC32 = false;
    QString LanguageID;
    bool ForceUpdate = false;
    TLastURLEntry LastURLEntry;

    // The update log's name; setting it sets the one name of the whole process.
    QString LogFileName() const;
    void setLogFileName(const QString &name);
    // Always "2.2.1.1"; the component's version cannot be written.
    QString Version() const { return GetVersion(); }

    // --- Events (none assigned by Orvex; the wizard attaches OnFileProgress and OnProgressCancel
    // while it runs and restores them afterwards) ---
    std::function<void(QString &path)> OnConvertPrefix;
    std::function<void(const QString &msg, const QString &param, bool &allow)> OnCustomValidate;
    std::function<void(const QString &msg, const QString &param)> OnCustomProcess;
    std::function<void(const QString &newVersion, const QString &localVersion, bool &isNew)>
        OnFileVersionCheck;
    std::function<void(QStringList &list)> OnGetFileList;
    std::function<void(QString &appParams)> OnSetAppParams;
    std::function<void(QString &appParams)> OnSetAppParamBefore;
    std::function<void(QString &appParams)> OnSetAppParamAfter;
    std::function<void(bool &allowPost)> OnBeforePost;
    std::function<void(bool &allowPostResult)> OnProcessPostResult;
    std::function<void(const QString &statusStr, int statusCode, int errCode)> OnStatus;
    std::function<void(const QString &fileName, qint64 pos, qint64 size)> OnFileProgress;
    std::function<void(const QString &fileName)> OnFileDownloaded;
    std::function<void(bool &cancel)> OnProgressCancel;
    std::function<void(int fileIdx, const TFileDescription &file, QString &url)>
        OnBeforeFileDownload;
    std::function<void(const QString &url, QString &fileName)> OnFileNameFromURL;
    std::function<void(const QStringList &text, int &res)> OnDownloadedWhatsNew;
    std::function<void(const QStringList &text, int &res)> OnDownloadedEULA;
    std::function<void(bool &allow)> OnAppRestart;
    std::function<void()> OnAppDoClose;
    std::function<void()> OnThreadUpdateDone;
    std::function<void()> OnSuccess;
    std::function<void(int action)> OnProgress; // never fired

    // --- Collaborators ---
    // The user's side; without prompts every question is answered No/Cancel and boxes are skipped.
    void setPrompts(UpdatePrompts *prompts) { m_prompts = prompts; }
    UpdatePrompts *prompts() const { return m_prompts; }
    // The folders behind the path macros (TMP is always WinTempDir()).
    void setFolders(const SpecialFolders &folders) { m_folders = folders; }
    const SpecialFolders &folders() const { return m_folders; }
    // The system temporary folder that WinTempDir gives with UseWinTempDir (default:
    // QDir::tempPath()).
    void setSystemTempPath(const QString &path) { m_systemTemp = path; }
    // The settings files standing for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
    void setRegistryFiles(const QString &user, const QString &machine);
    // The keys a control file must be signed with; applyOrvexSettings puts the build's key and
    // those of the settings here. With none, control files are taken unsigned.
    PublisherKeys &publisherKeys() { return m_publisherKeys; }
    // Whether the program folder belongs to the system's package manager, which then updates
    // this copy (the callers say so instead of updating).
    bool UpdatedByPackageManager() const;

    // --- Public operations ---
    bool NewVersionAvailable(bool InitPath = true);
    // The what's-new lines of an available update, or nothing.
    std::optional<QStringList> NewWhatsNew(bool ShowDialog);
    bool DoUpdate(bool InitPath = true);
    void DoThreadUpdate(bool InitPath = true);
    int StartConnection();
    int FTPConnect();
    int StopConnection();
    int GetFileUpdates();
    virtual void DoRestart();
    bool GetAppNeedsRestart() const;
    void Cancel() { FCancelled = true; }
    bool URLGetFile(const QString &url, bool uncompress, const QString &targetDir);
    QString URLtoFile(const QString &url);
    static QString URLToDomain(const QString &url);
    static QString MakeProxyUrl(const QString &url, const QString &user, const QString &password);
    QString WinTempDir() const;
    bool Connected();
    int ConnectionType();
    void HangUp();
    void ShowHTMLDialog(const QString &url);
    void Error();
    QString GetOSVersion() const;
    QString GetIEVersion() const;
    QString GetIDE() const;
    QString GetInstalledIDEs() const;
    QString GetVersion() const { return QStringLiteral("2.2.1.1"); }

    // Control file (the steps the wizard calls one by one).
    virtual int GetControlFile();
    virtual int DoVersionCheck();
    virtual int HandleActions();
    virtual int GetFileDetails();
    virtual int ProcessFileDetails();
    int UpdateActions();
    virtual std::optional<QStringList> GetWhatsNew();
    virtual std::optional<QByteArray> GetWhatsNewStream();
    virtual std::optional<QStringList> GetEULA();
    virtual std::optional<QByteArray> GetEULAStream();
    virtual int ShowWhatsNewDialog(const QByteArray &stream);
    virtual int ShowEULADialog(const QByteArray &stream);

    // Every step reports through here; the numbers are named in updatemessages.h.
    virtual void ReportStatus(int messageNumber, const QString &arg, int statusCode,
                              int errorCode = UpdateError::None);
    void AddToLog(const QString &line) const;
    virtual bool FileNeedsUpdate(QString &newVersion, QString &localFile, int newSize,
                                 int newChecksum);
    QString ExpandPrefixes(const QString &text);
    virtual QString ConvertPrefix(const QString &name);
    QDateTime ParseUpdateDate(const QString &date, const QString &time) const;
    QDateTime UpdateDateGet();
    void UpdateDatePut(const QDateTime &date);
    QString URLGet();
    void URLPut(const QString &url);
    int ExtractCabinet(const QString &cabinet, const QString &targetDir);
    QString ExpandCompressedFile(const QString &file);

    // --- State the wizard reads ---
    TFileList &FileList() { return FFileList; }
    const ControlFile &controlFile() const { return m_control; }
    QString ControlFileName() const { return FControlFileName; }
    QString UpdateDescription() const { return FUpdateDescription; }
    QDateTime NewVersionDate() const { return FNewVersionDate; }
    QDateTime CurVersionDate() const { return FCurVersionDate; }
    QString NewVersionInfo() const { return FNewVersionInfo; }
    QString CurVersionInfo() const { return FCurVersionInfo; }
    QString AppName() const { return FAppName; }
    QString AppParam() const { return FAppParam; }
    QString AppComps() const { return FAppComps; }
    bool AppClose() const { return FAppClose; }
    bool AppCompsIncluded() const { return FAppCompsIncluded; }
    bool SilentRestart() const { return FSilentRestart; }
    bool Cancelled() const { return FCancelled; }
    bool InProgress() const { return FInProgress; }

    // Progress reports of a download; also used by callers that copy files themselves.
    virtual void ReportFileProgress(const QString &file, qint64 pos, qint64 size);
    virtual void CheckProgressCancel(bool &cancel);

protected:
    // The updater handed the program's own files. Writes the updater program into WinTempDir()
    // and returns its full path, or an empty text when it cannot be written.
    virtual QString ExtractUpdater();
    // Starts the updater without waiting; arguments as DoRestart builds them.
    virtual bool LaunchUpdater(const QString &program, const QStringList &arguments);
    // Ends the program after the updater has been started (when OnAppDoClose is not assigned).
    virtual void TerminateApplication();
    virtual bool ExtractPatcher();
    // Whether this machine has a network route; a machine without one counts as offline.
    virtual bool SystemHasConnection() const;
    // Starts a program directly (no shell) with its parameters split into a list.
    virtual bool StartProgram(const QString &program, const QString &parameters);
    // Opens a web page or document with the desktop's opener.
    virtual bool OpenDocument(const QString &target);

    virtual void DoSetAppParamBefore(QString &params);
    virtual void DoSetAppParamAfter(QString &params);
    virtual void CustomProcess(const QString &fileName);
    virtual QString GetControlFileURL();

private:
    // A control file signed with a publisher key: its signature (<url>.sig, fetched as the file
    // was), a digest for every file it names, and a serial not older than the newest accepted,
    // which it then becomes. False for anything less.
    bool acceptSignedControlFile(const QString &url, const QString &folder,
                                 const QByteArray &bytes);
    // A session is open (and, for FTP, the server answered), or files come from a folder.
    bool hasConnection() const;
    // Fetches url over HTTP or FTP into target through a FileSink, asking for a login when the
    // server wants one; every failure is reported here.
    bool downloadFile(const QString &url, const QString &target);
    // Reports a transfer that failed; the sink's temporary file is already gone.
    void reportFetchFailure(const FetchResult &result, const QString &url);
    // A file update from a folder: copies source over target through a FileSink.
    bool copyUpdateFile(const QString &source, const QString &target);
    // Reports a file that could not be put in place of target: 972 when something is still in the
    // way there, else 973; each with its plain log line.
    void reportReplaceFailure(const QString &temp, const QString &target);
    // Moves a downloaded file over target; on failure reports it and deletes the download.
    bool placeDownload(const QString &download, const QString &target);
    // Puts a downloaded file (not an application component) where its entry says, unpacking it
    // when it is compressed. False, reported, when it cannot be put there.
    bool placeFile(const TFileDescription &d, const QString &name, const QString &downloadFolder);
    // Expands an SZDD file in place; false, reported and logged, when it cannot be expanded.
    bool expandPlacedFile(const QString &current, const QString &name);
    bool runUtility(const QString &program, const QStringList &arguments);
    std::optional<QByteArray> downloadText(const QString &url);
    QString documentsFolder() const;
    // The registry key that LastURLEntry names, in the store its RegRoot names.
    RememberedUpdate remembered() const;
    bool remembersUpdates() const
    {
        return !LastURLEntry.Key.isEmpty() && !LastURLEntry.Section.isEmpty();
    }
    void postUpdateInfo();
    static QStringList splitParameters(const QString &parameters);

    UpdatePrompts *m_prompts = nullptr;
    SpecialFolders m_folders;
    QString m_systemTemp;
    QString m_userRegistry;
    QString m_machineRegistry;
    ControlFile m_control;
    PublisherKeys m_publisherKeys;
    bool m_controlRead = false;
    bool m_progressOpen = false;
    bool m_ftpFolderFailed = false;
    bool m_ftpConnected = false;
    QString m_expectedSha256; // digest the file being downloaded must have
    // The downloaded control file as it was read; a later download of the same name replaces it,
    // and that file is not the control file's to delete.
    std::optional<std::pair<quint64, quint64>> m_controlFileId;
    QString m_lastError;      // last transport error text for Error()
    int m_lastErrorCode = 0;  // and its number

    // State filled by the steps.
    QString FControlFileName;
    bool FAppClose = false;
    QString FAppName;
    QString FAppParam;
    QString FAppComps;
    bool FSilentRestart = false;
    bool FAppCompsIncluded = false;
    QString FUpdateDescription;
    QDateTime FNewVersionDate;
    QDateTime FCurVersionDate;
    QString FLocalFileDateCheck;
    QString FNewVersionInfo;
    QString FCurVersionInfo;
    bool FSaveUpdate = false;
    TFileList FFileList;
    bool FCancelled = false;
    bool FDialed = false;
    bool FInProgress = false;
    bool FThreaded = false;
    bool FFTPDirSet = false;
    bool FSessionOpen = false;
};
