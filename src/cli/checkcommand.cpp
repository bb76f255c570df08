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
    GenerateOptions choices;
    const CliChoicesAndFiles taken = takeChoicesAndFiles(args, choices, QStringLiteral("check"));
    const QString &mcu = taken.device;
    const QStringList &rest = taken.rest;
    const bool chooses = taken.chooses;
    bool fileForm = !mcu.isEmpty();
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
