#include "clidevice.h"

#include "clicommands.h"
#include "clipacks.h"
#include "devicecatalogue.h"
#include "orvexerror.h"

#include <QFile>

CliDevice::CliDevice() : document(cliDataFolder())
{
    document.setPackFolders(cliPackFolders());
    document.setLexerLibrary(&library);
}

bool CliDevice::load(const QString &mcuName)
{
    try {
        document.openDevice(mcuName);
        return true;
    } catch (const OrvexError &e) {
        printErr(e.message());
    }
    return false;
}

bool readCliFile(const QString &path, QByteArray &bytes)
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

QStringList cliCatalogueEntries()
{
    DeviceCatalogue catalogue;
    try {
        LoadDeviceCatalogue(catalogue, DeviceCataloguePath, cliDataFolder());
    } catch (const OrvexError &) {
        // Without a catalogue the name is used as the text spells it.
    }
    return mergeCatalogueEntries(catalogue.entries, packCatalogueEntries(cliPackFolders()));
}
