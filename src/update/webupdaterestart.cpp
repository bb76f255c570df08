#include "webupdate.h"

#include "filereplace.h"
#include "updateprompts.h"
#include "updatercommandline.h"
#include "webupdatesupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// The hand-over to the updater: it is written out, told where to log and which files to put in
// place, started, and the program ends so that it can replace the program's own files.

using namespace WebUpdateSupport;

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
    if (!program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner))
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
    ReportStatus(UpdateMessage::RestartInFolder, QDir::currentPath(), UpdateStatus::Plain);
    bool cancel = false;
    CheckProgressCancel(cancel);
    if (cancel)
        return;
    bool allow = true;
    if (OnAppRestart)
        OnAppRestart(allow);
    else if (!FSilentRestart)
        allow = m_prompts && m_prompts->askYesNo(updateMessageText(UpdateMessage::RestartQuery),
                                                 UpdatePrompts::BoxKind::Confirmation);
    if (!allow)
        return;

    const QString updater = ExtractUpdater();

    // The hand-over file tells the updater where to log.
    const QString handOver = QDir(fs(documentsFolder())).filePath(QStringLiteral("WUPDATE.INI"));
    // With a byte-order mark, so that a name beyond Windows-1252 reaches the updater intact.
    replaceFileContents(handOver,
                        "\xEF\xBB\xBF[CONFIG]\r\nLOGFILENAME=" + LogFileName().toUtf8() + "\r\n");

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
    ReportStatus(UpdateMessage::SpawnUpdater, commandLine, UpdateStatus::Plain);
    if (!updater.isEmpty())
        LaunchUpdater(updater, arguments);

    if (OnAppDoClose)
        OnAppDoClose();
    else
        TerminateApplication();
}
