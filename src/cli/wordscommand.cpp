// orvex-cli words: the configuration words of a device's choices, or of a configuration text or
// firmware HEX file, one per line.

#include "clicommands.h"
#include "clidevice.h"
#include "configimport.h"
#include "configwordlink.h"
#include "generateoptions.h"
#include "intelhex.h"
#include "orvexerror.h"

#include <QFileInfo>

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

bool noWords(const ConfigWords &words, const QString &mcu)
{
    if (!words.isEmpty())
        return false;
    printErr(QStringLiteral("The device library has no configuration words for %1.").arg(mcu));
    return true;
}

// A firmware file's words are the bytes it holds, implemented or not; a word it does not set is
// what the chip holds unprogrammed.
QList<quint32> hexWords(const QByteArray &bytes, const ConfigWords &words, const QString &mcu)
{
    const IntelHex file = IntelHex::read(bytes);
    const bool byteWords = normalizedDeviceName(mcu).startsWith(QLatin1String("18"));
    QList<quint32> values;
    for (const ConfigWord &word : words.words()) {
        const std::optional<quint32> value = byteWords ? file.littleEndianAt(word.address, 1)
                                                       : file.littleEndianAt(word.address * 2, 2);
        values.append(value.value_or(word.defaultValue));
    }
    return values;
}

// words [--device MCU] FILE: the device the file names (a HEX file names none) or --device.
int wordsOfFile(const QString &path, const QString &mcu)
{
    QByteArray bytes;
    if (!readCliFile(path, bytes))
        return ExitFailure;
    CliDevice device;
    ImportRequest request;
    request.device = mcu;
    if (mcu.isEmpty())
        request.catalogue = cliCatalogueEntries();
    ConfigImport imported;
    try {
        imported = device.document.importFile(bytes, request);
        if (imported.device.isEmpty())
            return ExitFailure;
        const ConfigSession &session = device.document.session();
        if (noWords(session.words(), imported.device))
            return ExitFailure;
        printWords(session.words(),
                   looksLikeIntelHex(bytes)
                       ? hexWords(bytes, session.words(), imported.device)
                       : session.words().encode(treeChoices(session.words(), session.tree())));
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitFailure;
    }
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
    if (!fileForm && rest.size() == 1 &&
        (rest.first() == QLatin1String("-") || !deviceTreeExists(rest.first(), cliDataFolder())) &&
        (rest.first() == QLatin1String("-") || QFileInfo::exists(rest.first())))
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
    const ConfigSession &session = device.document.session();
    if (noWords(session.words(), name))
        return ExitFailure;
    printWords(session.words(),
               session.words().encode(treeChoices(session.words(), session.tree())));
    return ExitOk;
}
