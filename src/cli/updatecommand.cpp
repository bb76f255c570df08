/*
 * Runs the update command: "sign" writes a raw Ed25519 signature beside a file, while "check" and
 * "run" build a terminal-reporting update component and either ask whether a new version exists or
 * carry out the update. Options are parsed first; then the control file address, restart
 * permission, folders, publisher keys, temp path and console prompts are applied, in that order,
 * before any check starts. Each status report becomes one tab-separated stdout line, and four
 * failure messages set a flag that alone decides the exit status.
 */
#include "clicommands.h"
#include "consoleupdateprompts.h"
#include "ed25519.h"
#include "packagemanager.h"
#include "updatemessages.h"
#include "webupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <optional>

namespace {

// The update component as the terminal sees it: every report is one line on stdout as it happens.
class CliWebUpdate : public TWebUpdate {
public:
    // Set from --no-restart; when false DoRestart does nothing.
    bool allowRestart = true;
    // No control file, or a file of the update that could not be fetched, placed or unpacked.
    bool failed = false;

    // Output fields are message number, status code, error code and text, tab-separated.
    void ReportStatus(int messageNumber, const QString &arg, int statusCode, int errorCode) override
    {
        QString text = formatUpdateMessage(messageNumber, arg);
        // CR and LF are each replaced, so a CRLF pair turns into two literal "\n" sequences and
        // the report stays on one line.
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(QString::number(messageNumber), QString::number(statusCode), QString::number(errorCode), text));
        // The base class still receives every report after it is printed.
        TWebUpdate::ReportStatus(messageNumber, arg, statusCode, errorCode);
        // Only these four messages mark the run failed; every other message is printed and nothing
        // more.
        if (messageNumber == UpdateMessage::ControlFileNotFound ||
            messageNumber == UpdateMessage::InvalidSignature ||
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
    // A relative folder is resolved against the current working directory.
    return QDir(path).absolutePath();
}

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Errors go to stderr and the caller gets nullopt.
        printErr(QStringLiteral("orvex-cli: cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// update sign --key PRIVATE.pem FILE: FILE.sig beside FILE, the raw signature over all of FILE.
int signControlFile(const QStringList &args)
{
    // args[0] is "sign", so the exact shape is sign --key KEY FILE; any other count or order is a
    // usage error.
    if (args.size() != 4 || args[1] != QLatin1String("--key"))
        throw UsageError{QStringLiteral("update sign needs --key PRIVATE.pem FILE")};
    const auto key = readWhole(args[2]);
    // The message file is read only when the key was read, so a bad key prints one error, not two.
    const auto message = key ? readWhole(args[3]) : std::nullopt;
    if (!message)
        return ExitFailure;
    QString error;
    const auto signature = Ed25519::sign(*key, *message, &error);
    if (!signature) {
        printErr(QStringLiteral("orvex-cli: %1: %2").arg(args[2], error));
        return ExitFailure;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing .sig as
    // it was.
    QSaveFile out(args[3] + QStringLiteral(".sig"));
    // A short write counts as failure just like an open or commit error.
    if (!out.open(QIODevice::WriteOnly) || out.write(*signature) != signature->size() ||
        !out.commit()) {
        printErr(QStringLiteral("orvex-cli: cannot write %1: %2").arg(out.fileName(), out.errorString()));
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

int runUpdate(const QStringList &args)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("update needs check or run")};
    const QString mode = args.first();
    if (mode == QLatin1String("sign"))
        return signControlFile(args);
    // "sign" has already been handled, so any mode other than run or check is rejected here.
    const bool run = mode == QLatin1String("run");
    if (!run && mode != QLatin1String("check"))
        throw UsageError{QStringLiteral("unknown update mode \"%1\"").arg(mode)};

    QString url = TWebUpdate::orvexUpdateUrl();
    QString appDir = QCoreApplication::applicationDirPath();
    QString tempDir;
    QString docsDir;
    QStringList keyFiles;
    bool answer = true;
    bool restart = true;
    // Options start after the mode word.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &option = args[i];
        // value() steps i past the option's argument, so the loop's own increment lands on the
        // next option; it throws when the option is last.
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
        else if (option == QLatin1String("--key"))
            keyFiles << value();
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
    // An address the component will not take is a usage error, raised before folders or keys are
    // touched.
    if (!update.setControlFileUrl(url))
        throw UsageError{QStringLiteral("unsupported address \"%1\"").arg(url)};
    update.allowRestart = restart;
    SpecialFolders folders = SpecialFolders::system();
    folders.app = appDir;
    // The app folder is always set, by default to the executable's folder; the docs folder
    // overrides the system one only when given.
    if (!docsDir.isEmpty())
        folders.doc = docsDir;
    update.setFolders(folders);
    // When a package manager owns updates, the command prints its text and succeeds without
    // reading keys or checking anything.
    if (update.UpdatedByPackageManager()) {
        printOut(PackageManager::updatedBySystemText());
        return ExitOk;
    }
    // Key files load in the given order; the first unreadable file or one without an Ed25519
    // public key ends the command with failure.
    for (const QString &keyFile : keyFiles) {
        const auto pem = readWhole(keyFile);
        if (!pem)
            return ExitFailure;
        if (!update.publisherKeys().addPem(*pem)) {
            printErr(QStringLiteral("orvex-cli: %1 holds no Ed25519 public key").arg(keyFile));
            return ExitFailure;
        }
    }
    if (!tempDir.isEmpty())
        update.setSystemTempPath(tempDir);
    ConsoleUpdatePrompts prompts(answer, printErr);
    update.setPrompts(&prompts);

    if (run) {
        // After handing over to the updater the command ends as it always does, so that the
        // updater's wait for this process is short.
        update.OnAppDoClose = [] {};
        update.DoUpdate(true);
        // Prints 1 when the component reports the application needs a restart, otherwise 0.
        printOut(QStringLiteral("restart\t") + (update.GetAppNeedsRestart() ? QLatin1Char('1') : QLatin1Char('0')));
    } else {
        const bool available = update.NewVersionAvailable(true);
        printOut(QStringLiteral("available\t") + (available ? QLatin1Char('1') : QLatin1Char('0')));
    }
    // The exit status follows the failure flag only, so a check that finds no new version still
    // returns ExitOk.
    return update.failed ? ExitFailure : ExitOk;
}
