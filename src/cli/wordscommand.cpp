// orvex-cli words: the configuration words of a device's choices, or of a configuration text or
// firmware HEX file, one per line.

#include "clicommands.h"
#include "clidevice.h"
#include "generateoptions.h"

namespace {

QString hex(quint32 value)
{
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

void printWords(const ConfigWords &words, const QList<quint32> &values)
{
    for (qsizetype w = 0; w < values.size(); ++w) {
        const ConfigWord &word = words.words()[w];
        printOut(word.name + QLatin1Char('\t') + hex(word.address) + QLatin1Char('\t') +
                 hex(values[w]) + QLatin1Char('\t') + hex(word.mask));
    }
}

// words [--device MCU] FILE: the device the file names (a HEX file names none) or --device.
int wordsOfFile(const QString &path, const QString &mcu)
{
    CliDevice device;
    QByteArray bytes;
    ConfigImport imported;
    if (!importCliFile(device, path, mcu, bytes, imported))
        return ExitFailure;
    Configuration configuration;
    if (!cliConfiguration(device, imported.device, configuration, &bytes))
        return ExitFailure;
    printWords(configuration.words(), configuration.values());
    for (const UnmatchedItem &item : imported.match.unmatched)
        printErr(unmatchedLine(item));
    return imported.match.unmatched.isEmpty() ? ExitOk : ExitFailure;
}

} // namespace

int runWords(const QStringList &args)
{
    // FILE is told from MCU by --device, by "-", or by naming no device of the library.
    QString mcu;
    QStringList rest;
    bool fileForm = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--device")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw UsageError{QStringLiteral("--device needs an MCU name")};
            mcu = args[++i];
            fileForm = true;
        } else {
            rest.append(args[i]);
        }
    }
    if (!fileForm && rest.size() == 1 && namesCliFile(rest.first()))
        fileForm = true;
    if (fileForm) {
        if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--")))
            throw UsageError{
                QStringLiteral("words [--device MCU] FILE takes one file and no option")};
        return wordsOfFile(rest.first(), mcu);
    }

    GenerateOptions options;
    const QString name = options.takeMcuCommandLine(args, QStringLiteral("words"));
    CliDevice device;
    if (!device.load(name) || !options.apply(device.document))
        return ExitFailure;
    Configuration configuration;
    if (!cliConfiguration(device, name, configuration))
        return ExitFailure;
    printWords(configuration.words(), configuration.values());
    return ExitOk;
}
