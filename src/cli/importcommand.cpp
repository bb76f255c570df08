// orvex-cli import: reads configuration text, chooses the options it names in a freshly loaded
// device and prints the text generated afterwards; what did not match goes to stderr.

#include "clicommands.h"
#include "clidevice.h"
#include "configimport.h"
#include "generateoptions.h"

int runImport(const QStringList &args)
{
    QString mcu;
    QString path;
    bool havePath = false;
    GenerateOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Generate options may come before or after the file and --device; take() consumes their
        // values too.
        if (options.take(args, i))
            continue;
        if (arg == QLatin1String("--device")) {
            // An empty --device value is refused here. With no --device, mcu stays empty and the
            // device is chosen from the file's text.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw UsageError{QStringLiteral("--device needs an MCU name")};
            mcu = args[++i];
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("unknown import option \"%1\"").arg(arg)};
        } else if (havePath) {
            throw UsageError{QStringLiteral("import takes one file")};
        } else {
            path = arg;
            havePath = true;
        }
    }
    if (!havePath)
        throw UsageError{QStringLiteral("import needs a file")};

    CliDevice device;
    QByteArray bytes;
    ConfigImport imported;
    if (!importCliFile(device, path, mcu, bytes, imported))
        return ExitFailure;
    // The options are applied after the import, so a --choose or --unselect overrides what the
    // file chose.
    if (!options.apply(device.document))
        return ExitFailure;

    options.print(device.document);
    for (const UnmatchedItem &item : imported.match.unmatched)
        printErr(unmatchedLine(item));
    // The generated text is printed even when items did not match, but the exit code still reports
    // failure.
    return imported.match.unmatched.isEmpty() ? ExitOk : ExitFailure;
}
