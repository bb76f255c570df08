#include "webupdate.h"

#include "fetch.h"
#include "networkroute.h"
#include "updateprompts.h"
#include "webupdatesupport.h"

#include <QFile>
#include <QFileInfo>

// The session: whether the machine is online, the FTP login, and the report of a failed request.

using namespace WebUpdateSupport;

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
        return ConnectionReady;
    ReportStatus(UpdateMessage::CheckingConnection, {}, UpdateStatus::Progress);
    // Nothing is opened: the callers then find no connection and do nothing.
    if (UpdateConnect == wucNone)
        return ConnectionReady;
    const bool connected = Connected();
    if (!connected && UpdateConnect == wucNoConnect)
        return ConnectionOffline;
    if (!connected) {
        // This system offers no dialling; asking for it fails as a refused dial-up would.
        if (UpdateConnect == wucConnectPrompt || UpdateConnect == wucConnectPromptHangup)
            ReportStatus(UpdateMessage::PromptConnection, {}, UpdateStatus::Progress);
        else
            ReportStatus(UpdateMessage::OpeningConnection, {}, UpdateStatus::Progress);
        ReportStatus(UpdateMessage::DialupFailed, {}, UpdateStatus::Progress);
        return DialupFailed;
    }
    ReportStatus(UpdateMessage::FoundConnection, {}, UpdateStatus::Progress);
    FSessionOpen = true;
    FInProgress = true;
    return ConnectionReady;
}

int TWebUpdate::FTPConnect()
{
    m_ftpConnected = false;
    FFTPDirSet = false;
    m_ftpFolderFailed = false;
    ReportStatus(UpdateMessage::ConnectToHost, Host, UpdateStatus::Progress);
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
    const FetchResult result =
        fetchUrl(QStringLiteral("ftp://%1:%2/").arg(Host).arg(Port), sink, options);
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
            ReportStatus(UpdateMessage::FtpConnectionClosed, {}, UpdateStatus::Progress);
        ReportStatus(UpdateMessage::ConnectionClosed, {}, UpdateStatus::Progress);
        if (FDialed &&
            (UpdateConnect == wucConnectPromptHangup || UpdateConnect == wucConnectSilentHangup)) {
            HangUp();
            ReportStatus(UpdateMessage::DialupDisconnected, {}, UpdateStatus::Progress);
        }
        ReportStatus(UpdateMessage::ConnectionClosed, {}, UpdateStatus::Progress);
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
    ReportStatus(UpdateMessage::SystemError, text, UpdateStatus::SystemError, m_lastErrorCode);
    if (!OnStatus && UpdateUpdate != wuuSilent && m_prompts)
        m_prompts->showMessage(formatUpdateMessage(UpdateMessage::SystemError, text),
                               UpdatePrompts::BoxKind::Error);
    m_lastError.clear();
    m_lastErrorCode = 0;
}
