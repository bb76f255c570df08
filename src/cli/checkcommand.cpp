// orvex-cli check: the advice on a device's choices, or on the configuration a text or firmware
// HEX file holds, one finding per line.

#include "advisor.h"
#include "clicommands.h"
#include "clidevice.h"
#include "generateoptions.h"
#include "orvexerror.h"

int runCheck(const QStringList &args)
{
    // FILE is told from MCU as words tells them: by --device, by "-", or by naming no device.
    QString mcu;
    QStringList rest;
    bool fileForm = false;
    bool chooses = false;
    GenerateOptions choices;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--choose") || arg == QLatin1String("--unselect")) {
            choices.take(args, i);
            chooses = true;
        } else if (arg == QLatin1String("--device")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw UsageError{QStringLiteral("--device needs an MCU name")};
            mcu = args[++i];
            fileForm = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("unknown check option \"%1\"").arg(arg)};
        } else {
            rest.append(arg);
        }
    }
    if (rest.size() != 1)
        throw UsageError{QStringLiteral("check takes one MCU name or one file")};
    fileForm = fileForm || namesCliFile(rest.first());
    if (fileForm && chooses)
        throw UsageError{
            QStringLiteral("--choose and --unselect go with check MCU: a file holds its choices")};

    Configuration configuration;
    int unread = 0;
    if (fileForm) {
        QByteArray bytes;
        if (!readCliFile(rest.first(), bytes) ||
            !cliConfiguration(bytes, mcu, QStringLiteral("unread\t"), configuration, unread))
            return ExitUsage;
    } else {
        CliDevice device;
        if (!device.load(rest.first()) || !choices.apply(device.document) ||
            !cliConfiguration(device, rest.first(), configuration))
            return ExitUsage;
    }

    QList<Finding> findings;
    try {
        findings = Advisor().findings(configuration);
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitUsage;
    }
    for (const Finding &f : std::as_const(findings))
        printOut(severityName(f.severity) + QLatin1Char('\t') + f.setting + QLatin1Char('\t') +
                 f.option + QLatin1Char('\t') + f.sentence);
    // What could not be read may hide a finding, so the answer is no answer.
    if (unread > 0)
        return ExitUsage;
    return hasErrors(findings) ? ExitFailure : ExitOk;
}
