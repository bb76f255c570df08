#pragma once

#include <QString>

// Every report of the update component carries three numbers: the message (which text), a status
// (what kind of event) and an error code. The numbers are what status handlers and the log see,
// so they never change; these names only say what each one means.

namespace UpdateMessage {
enum Number : int {
    RunningUtility = 18,        // no text
    SizeMismatch = 908,         // no text: fewer or more bytes arrived than announced
    DownloadFileQuery = 909,    // prompt text, followed by the file name
    DownloadFilesQuery = 910,   // prompt text
    RestartQuery = 911,         // prompt text
    EqualSourceAndTarget = 912,
    SourceNotFound = 913,
    ZeroLengthSource = 914,
    Download = 915,
    HttpStatus = 916,
    RequestFailed = 917,
    CheckingConnection = 918,
    PromptConnection = 919,
    OpeningConnection = 920,
    FoundConnection = 921,
    CannotOpenConnection = 922,
    ConnectToHost = 923,
    CannotConnectToFtpHost = 924,
    ControlFileNotFound = 925,
    ControlFileFound = 926,
    InvalidSignature = 927,
    DateBasedUpdate = 928,
    NewVersionFound = 929,
    NoNewVersionFound = 930,
    ChecksumBasedUpdate = 931,
    SizeBasedUpdate = 932,
    VersionBasedUpdate = 933,
    MessageInstruction = 934,
    HtmlDialogInstruction = 935,
    QueryInstruction = 936,
    WhatsNewInstruction = 937,
    WhatsNewNotAccepted = 938,
    LicenceInstruction = 939,
    LicenceNotAccepted = 940,
    UrlRedirection = 941,
    UrlShowInstruction = 942,
    FileUpdateInstruction = 943,
    VersionCheck = 944,
    DownloadUpdate = 945,
    CannotDownloadFile = 946,
    CabinetError = 947,
    ControlFileDone = 948,
    ConnectionClosed = 949,
    CannotSpawnUpdater = 950,
    CannotConnectForPost = 951,
    CannotAccessForPost = 952,
    DialupFailed = 953,
    FtpConnectionClosed = 954,
    DialupDisconnected = 955,
    AuthenticationCancelled = 956,
    AuthenticationFailed = 957,
    SpawnUpdater = 958,
    RestartInFolder = 959,
    ThreadDone = 960,
    RestartAfterThread = 961,
    ApplicationComponent = 962,
    StartWithVersion = 963,
    ProcessCancelled = 964,
    ExtractCabinet = 965,
    OsVersion = 966,
    IeVersion = 967,
    StartUpdate = 968,
    Compiler = 969,
    InstalledIdes = 970,
    ProcessingFile = 971,
    CannotDeleteFile = 972,
    CannotRenameFile = 973,
    ChangeFtpFolder = 974,
    CannotChangeFtpFolder = 975,
    SystemError = 976,
    Downloading = 977,
    DownloadingCaption = 978,
};
} // namespace UpdateMessage

namespace UpdateStatus {
enum Code : int {
    Plain = 0,
    SystemError = 1,
    NotFound = 2,         // the control file or a file of the update could not be fetched
    Progress = 3,         // a step under way
    NoNewVersion = 4,
    NewVersion = 5,
    HttpError = 6,        // the error code is the HTTP status
    HtmlDialog = 7,
    CabinetError = 8,
    CopyError = 10,       // a file update from a folder that cannot copy its source
    BadSignature = 11,
    WhatsNew = 12,
    Licence = 13,
    WhatsNewRefused = 14,
    PostConnectError = 16,
    PostRequestError = 17,
    RunningUtility = 18,
    FileError = 19,       // a file could not be deleted or renamed into place
    SizeMismatch = 20,
};
} // namespace UpdateStatus

namespace UpdateError {
enum Code : int {
    None = 0,
    NotFound = 1,
    ZeroLength = 2,
    SameFile = 3,
    BadSignature = 4,
    PostFailed = 5,
    CannotDelete = 6,
    CannotRename = 7,
    FtpFolder = 8,
    DownloadFailed = 9,
    SizeMismatch = 10,
};
} // namespace UpdateError

// The update component's string table by message number; empty for a number without text.
QString updateMessageText(int number);
// The text with arg as its only "%s" value; a text without "%s" ignores arg.
QString formatUpdateMessage(int number, const QString &arg);
