// orvex-cli generate: the editor pane's text after a device load and a sequence of the window's
// output-control and tree actions, applied in command-line order.

#include "clicommands.h"
#include "clidevice.h"
#include "generateoptions.h"

int runGenerate(const QStringList &args)
{
    QString mcu;
    bool haveMcu = false;
    GenerateOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (options.take(args, i))
            continue;
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown generate option \"%1\"").arg(arg)};
        if (haveMcu)
            throw UsageError{QStringLiteral("generate takes one MCU name")};
        mcu = arg;
        haveMcu = true;
    }
    if (!haveMcu)
        throw UsageError{QStringLiteral("generate needs an MCU name")};

    CliDevice device;
    if (!device.load(mcu))
        return ExitFailure;
    if (!options.apply(device.document))
        return ExitFailure;
    options.print(device.document);
    return ExitOk;
}
