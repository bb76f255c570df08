#include "clicommands.h"
#include "consoleupdateprompts.h"
#include "updatemessages.h"
#include "webupdate.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The update component as the terminal sees it: every report is one line on stdout as it happens.
class CliWebUpdate : public TWebUpdate {
public:
    bool allowRestart = true;
    // No control file, or a file of the update that could not be fetched, placed or unpacked.
    bool failed = false;

    void ReportStatus(int messageNumber, const QString &arg, int statusCode, int errorCode) override
    {
        QString text = formatUpdateMessage(messageNumber, arg);
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(QString::number(messageNumber), QString::number(statusCode), QString::number(errorCode), text));
        TWebUpdate::ReportStatus(messageNumber, arg, statusCode, errorCode);
        if (messageNumber == UpdateMessage::ControlFileNotFound ||
            messageNumber == UpdateMessage::CannotDownloadFile || messageNumber == UpdateMessage::CabinetError)
            failed = true;
    }
    void DoRestart() override
    {
        if (allowRestart)
            TWebUpdate::DoRestart();
    }
};

QString absoluteFolder(const QString &path)
{
    return QDir(path).absolutePath();
}

} // namespace

int runUpdate(const QStringList &args)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("update needs check or run")};
    const QString mode = args.first();
    const bool run = mode == QLatin1String("run");
    if (!run && mode != QLatin1String("check"))
        throw UsageError{QStringLiteral("unknown update mode \"%1\"").arg(mode)};

    QString url = TWebUpdate::orvexUpdateUrl();
    QString appDir = QCoreApplication::applicationDirPath();
    QString tempDir;
    QString docsDir;
    bool answer = true;
    bool restart = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &option = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError{option + QStringLiteral(" needs a value")};
            return args[++i];
        };
        if (option == QLatin1String("--url"))
            url = value();
        else if (option == QLatin1String("--app-dir"))
            appDir = absoluteFolder(value());
        else if (option == QLatin1String("--temp"))
            tempDir = absoluteFolder(value());
        else if (option == QLatin1String("--docs"))
            docsDir = absoluteFolder(value());
        else if (run && option == QLatin1String("--answer")) {
            const QString a = value();
            if (a != QLatin1String("yes") && a != QLatin1String("no"))
                throw UsageError{QStringLiteral("--answer takes yes or no")};
            answer = a == QLatin1String("yes");
        } else if (run && option == QLatin1String("--no-restart"))
            restart = false;
        else
            throw UsageError{QStringLiteral("unknown update option \"%1\"").arg(option)};
    }

    CliWebUpdate update;
    update.applyOrvexSettings();
    if (!update.setControlFileUrl(url))
        throw UsageError{QStringLiteral("unsupported address \"%1\"").arg(url)};
    update.allowRestart = restart;
    SpecialFolders folders = SpecialFolders::system();
    folders.app = appDir;
    if (!docsDir.isEmpty())
        folders.doc = docsDir;
    update.setFolders(folders);
    if (!tempDir.isEmpty())
        update.setSystemTempPath(tempDir);
    ConsoleUpdatePrompts prompts(answer, printErr);
    update.setPrompts(&prompts);

    if (run) {
        // After handing over to the updater the command ends as it always does, so that the
        // updater's wait for this process is short.
        update.OnAppDoClose = [] {};
        update.DoUpdate(true);
        printOut(QStringLiteral("restart\t") + (update.GetAppNeedsRestart() ? QLatin1Char('1') : QLatin1Char('0')));
    } else {
        const bool available = update.NewVersionAvailable(true);
        printOut(QStringLiteral("available\t") + (available ? QLatin1Char('1') : QLatin1Char('0')));
    }
    return update.failed ? ExitFailure : ExitOk;
}
