/*
 * Holds steps shared by the command-line commands: setting up a device document, loading a device
 * by name, reading a file or standard input, importing a configuration file, and building a
 * Configuration from a session or a file. It also splits arguments into choices, device and the
 * rest. The loading and reading steps print their reason to stderr and return false, so callers
 * only turn false into an exit code; takeChoicesAndFiles throws UsageError instead.
 */
#include "clidevice.h"

#include "clicommands.h"
#include "clipacks.h"
#include "configimport.h"
#include "devicecatalogue.h"
#include "orvexerror.h"

#include <QFile>
#include <QFileInfo>

CliDevice::CliDevice() : document(cliDataFolder())
{
    document.setPackFolders(cliPackFolders());
    document.setLexerLibrary(&library);
}

bool CliDevice::load(const QString &mcuName)
{
    try {
        // A name is read as the window reads a typed one: "pic16f877a" is 16F877A.
        const QString named = document.deviceNamed(mcuName, cliCatalogueEntries());
        // With no catalogue match the typed name is opened as it stands, and the resulting error
        // is printed below.
        document.openDevice(named.isEmpty() ? mcuName : named);
        return true;
    } catch (const OrvexError &e) {
        printErr(e.message());
    }
    return false;
}

bool readCliFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    // "-" reads standard input instead of a file.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : file.open(QIODevice::ReadOnly);
    if (!opened) {
        printErr(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    return true;
}

QStringList cliCatalogueEntries()
{
    DeviceCatalogue catalogue;
    try {
        // A missing or broken catalogue is ignored; the pack entries are still merged in below.
        LoadDeviceCatalogue(catalogue, DeviceCataloguePath, cliDataFolder());
    } catch (const OrvexError &) {
        // Without a catalogue the name is used as the text spells it.
    }
    return mergeCatalogueEntries(catalogue.entries, packCatalogueEntries(cliPackFolders()));
}

ImportRequest cliImportRequest(const QString &mcu)
{
    ImportRequest request;
    request.device = mcu;
    // Only a request that names no device loads the catalogue, so the import can tell the device
    // from the file's contents.
    if (mcu.isEmpty())
        request.catalogue = cliCatalogueEntries();
    return request;
}

bool importCliBytes(CliDevice &device, const QByteArray &bytes, const QString &mcu,
                    ConfigImport &imported)
{
    try {
        imported = device.document.importFile(bytes, cliImportRequest(mcu));
    } catch (const OrvexError &e) {
        printErr(e.message());
        return false;
    }
    // An empty device: the load failed and has said why.
    return !imported.device.isEmpty();
}

bool importCliFile(CliDevice &device, const QString &path, const QString &mcu, QByteArray &bytes,
                   ConfigImport &imported)
{
    return readCliFile(path, bytes) && importCliBytes(device, bytes, mcu, imported);
}

bool cliConfiguration(const QByteArray &bytes, const QString &mcu, const QString &unreadPrefix,
                      Configuration &configuration, int &unread, const QString &fallback)
{
    CliDevice device;
    ConfigImport imported;
    // The loaded device is the one import takes for a file that names none.
    if (mcu.isEmpty() && !fallback.isEmpty() && !device.load(fallback))
        return false;
    if (!importCliBytes(device, bytes, mcu, imported) ||
        !cliConfiguration(device, imported.device, configuration, &bytes))
        return false;
    for (const UnmatchedItem &item : imported.match.unmatched) {
        // ID-location items are neither printed nor counted as unread.
        if (item.problem == ConfigTextProblem::IdLocation)
            continue;
        printErr(unreadPrefix + unmatchedLine(item));
        ++unread;
    }
    return true;
}

bool cliConfiguration(const CliDevice &device, const QString &mcu, Configuration &configuration,
                      const QByteArray *importedFile)
{
    const ConfigSession &session = device.document.session();
    if (session.words().isEmpty()) {
        printErr(QStringLiteral("The device library has no configuration words for %1.").arg(mcu));
        return false;
    }
    // The import has read a HEX file once already, so reading it again cannot fail.
    configuration = importedFile ? Configuration::ofFile(*importedFile, mcu, session)
                                 : Configuration::ofSession(mcu, session);
    return true;
}

bool namesCliFile(const QString &argument)
{
    // A name the device library knows wins over a file of that name in the working directory,
    // while "-" always counts as a file.
    return argument == QLatin1String("-") ||
           (!deviceTreeExists(argument, cliDataFolder()) && QFileInfo::exists(argument));
}

CliChoicesAndFiles takeChoicesAndFiles(const QStringList &args, GenerateOptions &choices,
                                       const QString &command)
{
    CliChoicesAndFiles taken;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--choose") || arg == QLatin1String("--unselect")) {
            choices.take(args, i);
            // The option may repeat; chooses only records that one was seen.
            taken.chooses = true;
        } else if (arg == QLatin1String("--device")) {
            // An empty or absent value is rejected, as with "--device" given last.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                throw UsageError{QStringLiteral("--device needs an MCU name")};
            // A later --device replaces an earlier one.
            taken.device = args[++i];
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Any other argument starting with "--" is refused, while a lone "-" falls through to
            // rest.
            throw UsageError{QStringLiteral("unknown %1 option \"%2\"").arg(command, arg)};
        } else {
            taken.rest.append(arg);
        }
    }
    return taken;
}
