// orvex-cli import: reads configuration text, chooses the options it names in a freshly loaded
// device and prints the text generated afterwards; what did not match goes to stderr.

#include "clicommands.h"
#include "clidevice.h"
#include "configimport.h"
#include "devicecatalogue.h"
#include "generateoptions.h"
#include "orvexerror.h"

#include <QFile>

namespace {

// The file's bytes ("-" is standard input).
bool readBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : file.open(QIODevice::ReadOnly);
    if (!opened) {
        printErr(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    return true;
}

QStringList catalogueEntries()
{
    DeviceCatalogue catalogue;
    try {
        LoadDeviceCatalogue(catalogue, DeviceCataloguePath, cliDataFolder());
    } catch (const OrvexError &) {
        // Without a catalogue the name is used as the text spells it.
    }
    return catalogue.entries;
}

} // namespace

int runImport(const QStringList &args)
{
    QString mcu;
    QString path;
    bool havePath = false;
    GenerateOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (options.take(args, i))
            continue;
        if (arg == QLatin1String("--device")) {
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

    QByteArray bytes;
    if (!readBytes(path, bytes))
        return ExitFailure;
    CliDevice device;
    ImportRequest request;
    request.device = mcu;
    if (mcu.isEmpty())
        request.catalogue = catalogueEntries();
    ConfigImport imported;
    try {
        imported = device.document.importFile(bytes, request);
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitFailure;
    }
    if (!options.apply(device.document))
        return ExitFailure;

    options.print(device.document);
    for (const UnmatchedItem &item : imported.match.unmatched)
        printErr(unmatchedLine(item));
    return imported.match.unmatched.isEmpty() ? ExitOk : ExitFailure;
}
