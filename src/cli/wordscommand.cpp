// orvex-cli words: the configuration words the device's current choices give, one per line.

#include "clicommands.h"
#include "clidevice.h"
#include "configwordlink.h"
#include "generateoptions.h"

namespace {

QString hex(quint32 value)
{
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

} // namespace

int runWords(const QStringList &args)
{
    GenerateOptions options;
    const QString mcu = options.takeMcuCommandLine(args, QStringLiteral("words"));

    CliDevice device;
    if (!device.load(mcu) || !options.apply(device.document))
        return ExitFailure;
    const ConfigSession &session = device.document.session();
    const ConfigWords &words = session.words();
    if (words.isEmpty()) {
        printErr(QStringLiteral("The device library has no configuration words for %1.").arg(mcu));
        return ExitFailure;
    }
    const QList<quint32> values = words.encode(treeChoices(words, session.tree()));
    for (qsizetype w = 0; w < values.size(); ++w) {
        const ConfigWord &word = words.words()[w];
        printOut(word.name + QLatin1Char('\t') + hex(word.address) + QLatin1Char('\t') +
                 hex(values[w]) + QLatin1Char('\t') + hex(word.mask));
    }
    return ExitOk;
}
