// orvex-cli generate: the editor pane's text after a device load and a sequence of the window's
// output-control and tree actions, applied in command-line order.

#include "clicommands.h"
#include "clidevice.h"
#include "generateoptions.h"

int runGenerate(const QStringList &args)
{
    GenerateOptions options;
    const QString mcu = options.takeMcuCommandLine(args, QStringLiteral("generate"));

    CliDevice device;
    if (!device.load(mcu))
        return ExitFailure;
    if (!options.apply(device.document))
        return ExitFailure;
    options.print(device.document);
    return ExitOk;
}
