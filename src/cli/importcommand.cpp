// orvex-cli import: reads configuration text, chooses the options it names in a freshly loaded
// device and prints the text generated afterwards; what did not match goes to stderr.

#include "clicommands.h"
#include "clidevice.h"
#include "configimport.h"
#include "devicecatalogue.h"
#include "generateoptions.h"
#include "orvexerror.h"
#include "textfile.h"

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

int applyMatch(const ConfigTextMatch &match, CliDevice &device, GenerateOptions &options)
{
    QList<TreeNode *> chosen;
    for (const MatchedChoice &choice : match.choices + match.implied)
        chosen.append(choice.option);
    device.document.chooseOnly(chosen);
    if (!options.apply(device.document))
        return ExitFailure;

    options.print(device.document);
    for (const UnmatchedItem &item : match.unmatched)
        printErr(unmatchedLine(item));
    return match.unmatched.isEmpty() ? ExitOk : ExitFailure;
}

// A firmware file names no device, so it is read only into the one given.
int importHex(const QByteArray &bytes, const QString &mcu, CliDevice &device,
              GenerateOptions &options)
{
    if (mcu.isEmpty()) {
        printErr(QStringLiteral("The text names no device; give one with --device."));
        return ExitFailure;
    }
    IntelHex hex;
    try {
        hex = IntelHex::read(bytes);
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitFailure;
    }
    if (!device.load(mcu))
        return ExitFailure;
    const ConfigSession &session = device.document.session();
    if (!holdsConfigWords(hex, session.words(), mcu)) {
        printErr(QStringLiteral("no configuration text found"));
        return ExitFailure;
    }
    return applyMatch(matchIntelHex(hex, session.tree(), session.words(), mcu), device, options);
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
    if (looksLikeIntelHex(bytes))
        return importHex(bytes, mcu, device, options);
    const ConfigTextReading reading = readConfigText(TextFile::decode(bytes));
    if (mcu.isEmpty()) {
        mcu = deviceNamedIn(reading, catalogueEntries());
        if (mcu.isEmpty()) {
            printErr(QStringLiteral("The text names no device; give one with --device."));
            return ExitFailure;
        }
        if (!device.document.deviceExists(mcu)) {
            printErr(
                QStringLiteral("The text names device \"%1\", which is not in the device library.")
                    .arg(reading.devices.first().name));
            return ExitFailure;
        }
    }

    if (!device.load(mcu))
        return ExitFailure;
    const ConfigSession &session = device.document.session();
    const ConfigTextMatch match = matchConfigText(reading, session.tree(), mcu, session.words());
    // A device the text names is checked first: naming a missing or another device says more.
    if (!hasConfigText(reading) && match.unmatched.isEmpty()) {
        printErr(QStringLiteral("no configuration text found"));
        return ExitFailure;
    }
    return applyMatch(match, device, options);
}
