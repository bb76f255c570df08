#include "clicommands.h"
#include "consoleupdateprompts.h"
#include "updatemessages.h"
#include "webupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace {

// The update component as the terminal sees it: every report is one line on stdout as it happens.
class CliWebUpdate : public TWebUpdate {
public:
    bool allowRestart = true;

    void ReportStatus(int messageNumber, const QString &arg, int statusCode, int errorCode) override
    {
        QString text = formatUpdateMessage(messageNumber, arg);
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(QString::number(messageNumber), QString::number(statusCode), QString::number(errorCode), text));
        TWebUpdate::ReportStatus(messageNumber, arg, statusCode, errorCode);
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

// Points the component at a control file: the scheme chooses how it is fetched.
void applyUrl(TWebUpdate &update, const QString &url)
{
    const QString lower = url.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        update.UpdateType = TWebUpdate::httpUpdate;
        update.URL = url;
    } else if (lower.startsWith(QLatin1String("ftp://"))) {
        const QUrl parsed(url);
        if (!parsed.isValid() || parsed.host().isEmpty())
            throw UsageError{QStringLiteral("\"%1\" is not an FTP address").arg(url)};
        update.UpdateType = TWebUpdate::ftpUpdate;
        update.Host = parsed.host();
        update.Port = parsed.port(21);
        update.UserID = parsed.userName();
        update.Password = parsed.password();
        const QString path = parsed.path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        update.FTPDirectory = slash > 0 ? path.left(slash) : QString();
        update.URL = path.mid(slash + 1);
    } else if (lower.startsWith(QLatin1String("file://"))) {
        update.UpdateType = TWebUpdate::fileUpdate;
        update.URL = QUrl(url).toLocalFile();
    } else if (lower.contains(QLatin1String("://"))) {
        throw UsageError{QStringLiteral("unsupported address \"%1\"").arg(url)};
    } else {
        update.UpdateType = TWebUpdate::fileUpdate;
        update.URL = QDir().absoluteFilePath(url);
    }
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
    applyUrl(update, url);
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
    return ExitOk;
}
